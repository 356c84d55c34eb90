"""Prints deb-src entries (deb822) mirroring the machine's own Debian "deb" entries.

Reads /etc/apt/sources.list and /etc/apt/sources.list.d/*.list and *.sources (under ROOT when
given as the only argument, for tests); an entry counts when it is signed by Debian's archive
keyring or its address is one of Debian's, and it is not switched off.
"""
import glob
import os
import sys

APT = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "/", "etc/apt")

OURS = "quillmarsh-deb-src.sources"


def debian(uris, signed):
    return "debian-archive-keyring" in signed or any("debian.org" in u for u in uris)


def stanzas():
    for path in sorted(glob.glob(os.path.join(APT, "sources.list.d/*.sources"))):
        if os.path.basename(path) == OURS:
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for block in text.split("\n\n"):
            fields = {}
            for line in block.splitlines():
                if line.startswith("#") or ":" not in line or line[0].isspace():
                    continue
                key, value = line.split(":", 1)
                fields[key.strip().lower()] = value.strip()
            if "deb" not in fields.get("types", "").split():
                continue
            if fields.get("enabled", "yes").lower() == "no":
                continue
            uris = fields.get("uris", "").split()
            signed = fields.get("signed-by", "")
            if debian(uris, signed):
                yield uris, fields.get("suites", "").split(), fields.get("components", "").split(), signed
    lists = [os.path.join(APT, "sources.list")] + sorted(
        glob.glob(os.path.join(APT, "sources.list.d/*.list")))
    for path in lists:
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            for line in f:
                words = line.split("#", 1)[0].split()
                if len(words) < 3 or words[0] != "deb":
                    continue
                options = ""
                if words[1].startswith("["):
                    end = next(i for i, w in enumerate(words) if w.endswith("]"))
                    options = " ".join(words[1 : end + 1])
                    words = [words[0]] + words[end + 1 :]
                signed = ""
                for opt in options.strip("[]").split():
                    if opt.startswith("signed-by="):
                        signed = opt.split("=", 1)[1]
                if debian([words[1]], signed):
                    yield [words[1]], [words[2]], words[3:], signed


out = []
for uris, suites, components, signed in stanzas():
    lines = ["Types: deb-src", "URIs: " + " ".join(uris), "Suites: " + " ".join(suites),
             "Components: " + " ".join(components)]
    if signed:
        lines.append("Signed-By: " + signed)
    out.append("\n".join(lines))
print("\n\n".join(out))
