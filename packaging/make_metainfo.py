#!/usr/bin/env python3
"""Writes the AppStream metainfo from its template: one <release> per released entry of
CHANGELOG.md (its version, date and bullet points), newest first. With --release-url (where
make web-package's folder is hosted) it adds the home page and the screenshots, which the web
package holds under screenshots/; without one the metainfo names neither, rather than an
address nobody serves.

  make_metainfo.py TEMPLATE CHANGELOG OUT --version X.Y.Z [--release-url https://host/path]
"""

import argparse
import html
import re
import sys

# The pictures packaging/make-deb takes with `quillmarsh screenshot` (file, caption).
SCREENSHOTS = [("main-menu.png", "The main menu"),
               ("level-build.png", "Drawing a bridge of rails and a rope"),
               ("level-run.png", "The vehicle crossing, each element tinted by its load")]

HEADING = re.compile(r"^## \[?([^\]\s]+)\]?(?:\s+-\s+(\d{4}-\d{2}-\d{2}))?\s*$")


def releases(changelog):
    """[(version, date, [bullet texts])] of the released entries, in the file's order."""
    out = []
    for line in changelog.splitlines():
        m = HEADING.match(line)
        if m:
            out.append([m.group(1), m.group(2), []])
        elif out and line.startswith("- "):
            out[-1][2].append(line[2:].strip())
        elif out and out[-1][2] and line.startswith("  ") and line.strip():
            out[-1][2][-1] += " " + line.strip()
    return [r for r in out if r[0] != "Unreleased"]


def inline(text):
    """Markdown's `code` marks dropped, the rest escaped."""
    return html.escape(text.replace("`", ""), quote=False)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("template")
    p.add_argument("changelog")
    p.add_argument("out")
    p.add_argument("--version", required=True)
    p.add_argument("--release-url", default="")
    a = p.parse_args(argv[1:])
    with open(a.changelog, encoding="utf-8") as f:
        entries = releases(f.read())
    if not entries or entries[0][0] != a.version:
        sys.exit("make_metainfo.py: %s: the newest entry is %s, the version %s" %
                 (a.changelog, entries[0][0] if entries else "missing", a.version))
    rel = []
    for version, date, items in entries:
        if not date:
            sys.exit("make_metainfo.py: %s: version %s has no date" % (a.changelog, version))
        rel.append('    <release version="%s" date="%s">' % (version, date))
        rel.append("      <description>")
        rel.append("        <ul>")
        rel += ["          <li>%s</li>" % inline(i) for i in items]
        rel.append("        </ul>")
        rel.append("      </description>")
        rel.append("    </release>")
    extra = []
    url = a.release_url.rstrip("/")
    if url:
        if not url.startswith("https://"):
            sys.exit("make_metainfo.py: --release-url must be an https address, not %r" % url)
        extra.append('  <url type="homepage">%s/</url>' % html.escape(url))
        extra.append("  <screenshots>")
        for i, (name, caption) in enumerate(SCREENSHOTS):
            extra.append('    <screenshot%s>' % (' type="default"' if i == 0 else ""))
            extra.append("      <caption>%s</caption>" % html.escape(caption))
            extra.append("      <image>%s/screenshots/%s</image>" % (html.escape(url), name))
            extra.append("    </screenshot>")
        extra.append("  </screenshots>")
    with open(a.template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@HOME_AND_SCREENSHOTS@\n", "".join(x + "\n" for x in extra))
    text = text.replace("@RELEASES@\n", "".join(x + "\n" for x in rel))
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
