#!/usr/bin/env python3
"""Prints CHANGELOG.md as a Debian changelog (the package's /usr/share/doc/quillmarsh/
changelog.gz): one entry per released version, newest first, each with its bullet points, its
date at noon UTC and the maintainer of make-deb (DEBFULLNAME, DEBEMAIL, else git's user).

  debian_changelog.py CHANGELOG.md VERSION
"""

import datetime
import os
import subprocess
import sys
import textwrap

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_metainfo import releases  # noqa: E402


def who():
    def git(key):
        r = subprocess.run(["git", "config", key], capture_output=True, text=True)
        return r.stdout.strip()
    return (os.environ.get("DEBFULLNAME") or git("user.name"),
            os.environ.get("DEBEMAIL") or git("user.email"))


def main(argv):
    path, version = argv[1], argv[2]
    with open(path, encoding="utf-8") as f:
        entries = releases(f.read())
    if not entries or entries[0][0] != version:
        sys.exit("debian_changelog.py: %s: the newest entry is not %s" % (path, version))
    name, email = who()
    out = []
    for v, date, items in entries:
        day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(
            hour=12, tzinfo=datetime.timezone.utc)
        out.append("quillmarsh (%s) unstable; urgency=medium\n" % v)
        for item in items:
            out.append(textwrap.fill(item.replace("`", ""), 76, initial_indent="  * ",
                                     subsequent_indent="    "))
        out.append("\n -- %s <%s>  %s\n" % (name, email,
                                             day.strftime("%a, %d %b %Y %H:%M:%S +0000")))
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main(sys.argv)
