#!/usr/bin/env python3
"""Writes the campaign: every level's description (assets/Levels/LevelN.json, in the format of
docs/level-format.md), the template the game builds their scenes from (assets/Levels/
Template.json) and each level's shipped solution (assets/Solutions/LevelN.json, and a second
one in LevelN-b.json). The levels are described in tools/levels_meadow.py (1-10),
tools/levels_canyon.py (11-20) and tools/levels_winter.py (21-30), with the parts in
tools/level_kit.py. Run from the repository root; `quillmarsh validate` then checks them.

  --out DIR    write DIR/Levels and DIR/Solutions instead of assets/ (a scratch copy)
  --scenes DIR also write each level's whole scene into DIR (as the game builds it), to compare
  --partial    allow a campaign with levels missing, while one is being written"""

import argparse
import glob
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import level_kit  # noqa: E402
import levels_canyon  # noqa: E402
import levels_meadow  # noqa: E402
import levels_winter  # noqa: E402


# The shipped solutions' file names after "LevelN": the par, then the second answer.
SOLUTION_SUFFIXES = ("", "-b")


def campaign():
    levels = {}
    for part in (levels_meadow, levels_canyon, levels_winter):
        for n, entry in part.LEVELS.items():
            if n in levels:
                sys.exit("make_levels: level %d is described twice" % n)
            levels[n] = entry
    return levels


def write(path, doc, indent=1, rows=False):
    text = json.dumps(doc, indent=indent, separators=None if indent else (",", ":"))
    if rows:
        # A point or a list of numbers on one line, so a description reads as a table.
        text = re.sub(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]",
                      lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]",
                      text)
    with open(path, "w") as f:
        f.write(text + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="assets")
    parser.add_argument("--partial", action="store_true")
    parser.add_argument("--scenes")
    args = parser.parse_args()
    levels = campaign()
    missing = [n for n in range(1, level_kit.LAST_LEVEL + 1) if n not in levels]
    if missing and not args.partial:
        sys.exit("make_levels: levels %s are not described" % missing)
    descs, solutions = os.path.join(args.out, "Levels"), os.path.join(args.out, "Solutions")
    os.makedirs(descs, exist_ok=True)
    os.makedirs(solutions, exist_ok=True)
    write(os.path.join(descs, "Template.json"), level_kit.template(), indent=None)
    if args.scenes:
        os.makedirs(args.scenes, exist_ok=True)
    written = set()
    for n, (desc, shipped, too_heavy) in sorted(levels.items()):
        if too_heavy:  # validate asks no completion of these; the vehicle list says why
            shipped[0]["tooHeavy"] = list(too_heavy)
        write(os.path.join(descs, "Level%d.json" % n), desc, rows=True)
        written.add(os.path.join(descs, "Level%d.json" % n))
        if args.scenes:
            write(os.path.join(args.scenes, "Level%d.json" % n), level_kit.scene(desc))
        for suffix, solution in zip(SOLUTION_SUFFIXES,
                                    [s for s in shipped if not s.get("carBridge")]):
            path = os.path.join(solutions, "Level%d%s.json" % (n, suffix))
            write(path, solution)
            written.add(path)
    # A level or a second solution taken out of the campaign takes its files with it; the
    # levels' scenes are built by the game now, so the generated ones go.
    for path in glob.glob(os.path.join(args.out, "Scenes", "Level*.json")):
        if re.fullmatch(r"Level\d+\.json", os.path.basename(path)):
            os.remove(path)
    for folder in (descs, solutions):
        for path in glob.glob(os.path.join(folder, "Level*.json")):
            if re.fullmatch(r"Level\d+(-b)?\.json", os.path.basename(path)) and path not in written:
                os.remove(path)


if __name__ == "__main__":
    main()
