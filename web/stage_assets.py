"""Writes the web build's copy of the resource root, slimmed for a page that has to be fetched.

    stage_assets.py SRC DST --oggenc OGGENC [--main-font FILE@REL] [--font FILE@REL]...

Everything under SRC (the repository's assets/) is copied to DST as the game reads it, except:
  - *.json loses the whitespace between its tokens (a scene is half indentation); a file that
    does not parse is copied as it is, so the game reports it as a desktop would;
  - *.wav becomes *.ogg (Ogg Vorbis by Debian's oggenc; the game asks for clips without an
    extension and the web build reads .ogg), about a tenth of the size;
and each font FILE (from Debian's font packages) goes to DST/REL cut down to the letters of the
game's texts (every .csv and .json under SRC): a few dozen kB in place of megabytes. The main
font also keeps what the game's own code writes with it (printable ASCII, Latin-1, U+FFFD).
Needs Debian's python3-fonttools (run with /usr/bin/python3).
A file is made again only when its source (for a font: any text) is newer, and files whose
source is gone are removed, so a rebuild redoes only what changed.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import zlib

# Between tokens JSON allows only these four; strings keep theirs.
JSON_TOKENS = re.compile(r'("(?:[^"\\]|\\.)*")|[ \t\r\n]+', re.S)
# oggenc's default quality (about 64 kb/s for the mono music): 190 kB for every sound where
# the WAVs are 2.7 MB, and the same samples in number, so loops stay loops.
OGG_QUALITY = "4"


def texts(src):
    chars = set()
    for folder, _, names in sorted(os.walk(src)):
        for n in sorted(names):
            if n.endswith((".csv", ".json")):
                with open(os.path.join(folder, n), encoding="utf-8") as f:
                    chars.update(f.read())
    return chars


# The game's own code writes numbers and names in ASCII, and a broken sequence as U+FFFD.
CODE_LETTERS = {chr(c) for c in [*range(0x20, 0x7F), *range(0xA0, 0x100), 0xFFFD]}


def cut_font(font_file, out, chars):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    # The first face of a collection, the one the renderer opens.
    font = TTFont(font_file, fontNumber=0, lazy=False)
    options = subset.Options()
    # Without the hinting programs, a third of the font: the page draws at the phone's
    # density, where FreeType's own hinting does as well.
    options.hinting = False
    options.name_IDs = ["*"]
    options.notdef_outline = True
    # SDL_ttf (without HarfBuzz) kerns from the old 'kern' table only.
    options.legacy_kern = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars if ord(c) >= 32))
    subsetter.subset(font)
    font.save(out)


def slim_json(src, out):
    with open(src, encoding="utf-8") as f:
        text = f.read()
    try:
        json.loads(text)
    except ValueError:
        shutil.copyfile(src, out)
        return
    with open(out, "w", encoding="utf-8") as f:
        f.write(JSON_TOKENS.sub(lambda m: m.group(1) or "", text))


def encode_ogg(oggenc, src, out, rel):
    # A fixed stream serial (oggenc picks a random one): the same WAV makes the same file.
    serial = str(zlib.crc32(rel.encode()) & 0x7FFFFFFF)
    subprocess.run([oggenc, "-Q", "-q", OGG_QUALITY, "-s", serial, "-o", out, src], check=True)


# What only the checks read (validate's naive catalogue): not fetched by a player's page.
NOT_SHIPPED = (os.path.join("Solutions", "Naive") + os.sep,)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("src")
    p.add_argument("dst")
    p.add_argument("--oggenc", required=True)
    p.add_argument("--main-font", metavar="FILE@REL")
    p.add_argument("--font", action="append", default=[], metavar="FILE@REL")
    a = p.parse_args(argv[1:])
    src, dst = os.path.abspath(a.src), os.path.abspath(a.dst)
    own = os.path.getmtime(__file__)

    plan = {}  # output path relative to dst -> (how, source path)
    text_time = own
    for folder, _, names in os.walk(src):
        for n in names:
            path = os.path.join(folder, n)
            rel = os.path.relpath(path, src)
            if rel.startswith(NOT_SHIPPED):
                continue
            if n.endswith((".csv", ".json")):
                text_time = max(text_time, os.path.getmtime(path))
            if n.endswith(".json"):
                plan[rel] = ("json", path)
            elif n.endswith(".wav"):
                plan[rel[: -len(".wav")] + ".ogg"] = ("ogg", path)
            else:
                plan[rel] = ("copy", path)
    fonts = [(given, "main font") for given in [a.main_font] if given]
    for given, how in fonts + [(given, "font") for given in a.font]:
        path, _, rel = given.rpartition("@")
        if not path or not os.path.isfile(path):
            sys.exit(f"stage_assets.py: {given}: no such font file")
        plan[os.path.normpath(rel)] = (how, path)

    chars = None
    made = 0
    for rel, (how, path) in sorted(plan.items()):
        out = os.path.join(dst, rel)
        newest = max(own, os.path.getmtime(path), text_time if how.endswith("font") else 0)
        if os.path.exists(out) and os.path.getmtime(out) >= newest:
            continue
        os.makedirs(os.path.dirname(out), exist_ok=True)
        tmp = out + ".tmp"
        if how.endswith("font"):
            chars = chars or texts(src)
            cut_font(path, tmp, chars | CODE_LETTERS if how == "main font" else chars)
        elif how == "json":
            slim_json(path, tmp)
        elif how == "ogg":
            encode_ogg(a.oggenc, path, tmp, rel)
        else:
            shutil.copyfile(path, tmp)
        os.replace(tmp, out)
        made += 1

    for folder, _, names in os.walk(dst):
        for n in names:
            rel = os.path.relpath(os.path.join(folder, n), dst)
            if rel not in plan:
                os.remove(os.path.join(folder, n))
    print(f"{dst}: {made} of {len(plan)} files made")


if __name__ == "__main__":
    main(sys.argv)
