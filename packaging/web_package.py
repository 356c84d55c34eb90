#!/usr/bin/env python3
"""make web-package: the web build (build/web) as a folder ready for any static host.

  web_package.py WEB_BUILD OUT --assets assets --version X.Y.Z [--screenshots-from QUILLMARSH]

Every file that never changes under its name gets its content's hash in the name
(quillmarsh.<hash>.js, .wasm, .data, .data.js), and the page, its service worker and its
manifest, which must keep their names, point at the hashed ones: a host may keep the hashed
files for a year, and only the few small named ones are asked for again. The rules are written
down twice: _headers (the form Netlify and Cloudflare Pages read) and CACHING.md (in words, for
any other host). The shipped privacy policies lie under Policies/, where the game's
Services.json sends its links; with --screenshots-from the metainfo's screenshots lie under
screenshots/ (packaging/make_metainfo.py --release-url points at them).
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The files the page loads by a name the build gives: hashed here.
HASHED = ["quillmarsh.wasm", "quillmarsh.data", "quillmarsh.js", "quillmarsh.data.js"]
# The files that keep their names (the page's address, the worker's, the manifest's).
NAMED = ["index.html", "sw.js", "manifest.webmanifest"]
YEAR = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"
DAY = "public, max-age=86400"


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def hashed_name(name, data):
    stem, dot, ext = name.partition(".")
    return "%s.%s.%s" % (stem, sha256(data)[:12], ext)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def replace_once(text, old, new, what):
    if old not in text:
        sys.exit("web_package.py: %s: %r not found (has the web build changed?)" % (what, old))
    return text.replace(old, new)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("web")
    p.add_argument("out")
    p.add_argument("--assets", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--screenshots-from", default="")
    a = p.parse_args(argv[1:])
    files = {n: read(os.path.join(a.web, n)) for n in HASHED + NAMED}
    icons = sorted(n for n in os.listdir(os.path.join(a.web, "icons")) if n.endswith(".png"))

    index = files["index.html"].decode()
    m = re.search(r'<meta name="quillmarsh-version" content="([0-9a-f]+)">', index)
    if not m:
        sys.exit("web_package.py: %s/index.html has no build version" % a.web)
    build = m.group(1)
    if ('content="%s"' % a.version) not in index:
        sys.exit("web_package.py: %s/index.html is not of version %s; run make web" %
                 (a.web, a.version))

    # The code and the assets first: the loader names them, the page names the loader.
    names = {}
    for n in ("quillmarsh.wasm", "quillmarsh.data"):
        names[n] = hashed_name(n, files[n])
    loader = files["quillmarsh.data.js"].decode()
    old_rule = ("Module.locateFile = function (path, dir) { return (dir || '') + path + "
                "'?v=%s'; };" % build)
    new_rule = ("Module.locateFile = function (path, dir) { var named = %s; "
                "return (dir || '') + (named[path] || path); };" %
                json.dumps({k: names[k] for k in ("quillmarsh.wasm", "quillmarsh.data")},
                           sort_keys=True))
    files["quillmarsh.data.js"] = replace_once(loader, old_rule, new_rule,
                                               "quillmarsh.data.js").encode()
    for n in ("quillmarsh.js", "quillmarsh.data.js"):
        names[n] = hashed_name(n, files[n])
        index = replace_once(index, "'%s?v=%s'" % (n, build), "'%s'" % names[n], "index.html")
    files["index.html"] = index.encode()

    if os.path.isdir(a.out):
        shutil.rmtree(a.out)
    os.makedirs(a.out)
    for n in HASHED:
        write(os.path.join(a.out, names[n]), files[n])
    for n in icons:
        write(os.path.join(a.out, "icons", n), read(os.path.join(a.web, "icons", n)))
    policies = sorted(n for n in os.listdir(os.path.join(a.assets, "Policies"))
                      if n.endswith(".html"))
    for n in policies:
        write(os.path.join(a.out, "Policies", n), read(os.path.join(a.assets, "Policies", n)))
    write(os.path.join(a.out, "index.html"), files["index.html"])
    write(os.path.join(a.out, "manifest.webmanifest"), files["manifest.webmanifest"])

    # The worker keeps the files under the names the page now asks for, with their bytes' hashes.
    kept = {"index.html": files["index.html"], "manifest.webmanifest": files["manifest.webmanifest"]}
    kept.update({names[n]: files[n] for n in HASHED})
    kept.update({"icons/" + n: read(os.path.join(a.out, "icons", n)) for n in icons})
    kept.update({"Policies/" + n: read(os.path.join(a.out, "Policies", n)) for n in policies})
    worker = files["sw.js"].decode()
    m = re.search(r"const kFiles = (\{.*?\});", worker, re.S)
    if not m:
        sys.exit("web_package.py: %s/sw.js has no kFiles" % a.web)
    listing = json.dumps({k: sha256(v) for k, v in sorted(kept.items())}, indent=2)
    worker = worker[:m.start(1)] + listing + worker[m.end(1):]
    write(os.path.join(a.out, "sw.js"), worker.encode())

    shots = []
    if a.screenshots_from:
        subprocess.run([os.path.join(HERE, "screenshots"), a.screenshots_from,
                        os.path.join(a.out, "screenshots")], check=True, stdout=subprocess.DEVNULL)
        shots = sorted(os.listdir(os.path.join(a.out, "screenshots")))

    rules = [("/" + names[n], YEAR) for n in HASHED]
    rules += [("/", REVALIDATE)] + [("/" + n, REVALIDATE) for n in NAMED]
    rules += [("/icons/*", DAY), ("/Policies/*", REVALIDATE)]
    if shots:
        rules.append(("/screenshots/*", DAY))
    lines = ["# Cache rules of Quillmarsh %s's web package (see CACHING.md)." % a.version]
    for path, rule in rules:
        lines += [path, "  Cache-Control: " + rule]
        if path.endswith(".wasm"):
            lines.append("  Content-Type: application/wasm")
    write(os.path.join(a.out, "_headers"), ("\n".join(lines) + "\n").encode())

    doc = ["# Quillmarsh %s: the web package" % a.version, "",
           "Put this folder's files on any static host, as they are, in one folder (the page "
           "works from a subfolder too). Build %s." % build, "",
           "## Cache rules", "",
           "| files | Cache-Control | why |", "|---|---|---|"]
    doc += ["| `%s` | `%s` | its name is its content's hash: a new build is a new name |" %
            (names[n], YEAR) for n in HASHED]
    doc += ["| `index.html` (and the folder's own address), `sw.js`, `manifest.webmanifest` | "
            "`%s` | they keep their names; the browser asks each time whether they changed, so "
            "a new build reaches players on their next visit |" % REVALIDATE,
            "| `icons/*`%s | `%s` | small, and a day old is no harm |" %
            (", `screenshots/*`" if shots else "", DAY),
            "| `Policies/*` | `%s` | the privacy policies the game links to: always the "
            "current text |" % REVALIDATE, "",
            "Serve `.wasm` as `application/wasm` (browsers compile it while it arrives), "
            "`.webmanifest` as `application/manifest+json`, `.data` as "
            "`application/octet-stream`. Compressing `.wasm`, `.js` and `.data` (gzip or "
            "Brotli) is welcome.", "",
            "The page's service worker (`sw.js`) keeps this build's files for offline play and "
            "checks each one against its SHA-256; it never mixes two builds.", "",
            "`_headers` holds the same rules in the form Netlify and Cloudflare Pages read; on "
            "another host, set them in its own configuration (nginx `location` blocks with "
            "`add_header Cache-Control`, Apache `Header set` in `.htaccess`) and leave "
            "`_headers` and this file out or in: the game reads neither.", ""]
    write(os.path.join(a.out, "CACHING.md"), "\n".join(doc).encode())
    print("web package %s (build %s) in %s: %d files" %
          (a.version, build, a.out, sum(len(fs) for _, _, fs in os.walk(a.out))))


if __name__ == "__main__":
    main(sys.argv)
