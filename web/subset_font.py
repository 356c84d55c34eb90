"""Writes the web build's copy of the CJK font with only the letters the game's texts use.

    subset_font.py FONT OUT FOLDER_OR_FILE...

The desktop game carries WenQuanYi Micro Hei whole (5 MB); a page has to be fetched, so the
web build keeps only the glyphs of the characters in the given files (the language table and
the scenes), which is every letter the game ever draws in this font. Needs Debian's
python3-fonttools (run with /usr/bin/python3).
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    font_file, out, texts = argv[1], argv[2], argv[3:]
    files = []
    for name in texts:
        if os.path.isdir(name):
            for folder, _, names in sorted(os.walk(name)):
                files += [os.path.join(folder, n) for n in sorted(names)
                          if n.endswith((".csv", ".json"))]
        else:
            files.append(name)
    chars = set()
    for name in files:
        with open(name, encoding="utf-8") as f:
            chars.update(f.read())
    # The first face of the collection, the one the renderer opens.
    font = TTFont(font_file, fontNumber=0, lazy=False)
    options = subset.Options()
    options.hinting = False
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars if ord(c) >= 32))
    subsetter.subset(font)
    font.save(out)
    print(f"{out}: {len(chars)} characters kept from {font_file}")


if __name__ == "__main__":
    main(sys.argv)
