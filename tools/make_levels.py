#!/usr/bin/env python3
"""Writes the campaign: every level scene (assets/Scenes/LevelN.json) and its shipped solution
(assets/Solutions/LevelN.json, and a second one in LevelN-b.json). The levels are described in tools/levels_meadow.py (1-10),
tools/levels_canyon.py (11-20) and tools/levels_winter.py (21-30), with the parts in
tools/level_kit.py. Run from the repository root; `quillmarsh validate` then checks them.

  --out DIR    write DIR/Scenes and DIR/Solutions instead of assets/ (a scratch copy)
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


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="assets")
    parser.add_argument("--partial", action="store_true")
    args = parser.parse_args()
    levels = campaign()
    missing = [n for n in range(1, level_kit.LAST_LEVEL + 1) if n not in levels]
    if missing and not args.partial:
        sys.exit("make_levels: levels %s are not described" % missing)
    scenes, solutions = os.path.join(args.out, "Scenes"), os.path.join(args.out, "Solutions")
    os.makedirs(scenes, exist_ok=True)
    os.makedirs(solutions, exist_ok=True)
    written = set()
    for n, (scene, shipped, too_heavy) in sorted(levels.items()):
        level_kit.stars_par(scene, shipped[0])
        if too_heavy:  # validate asks no completion of these; the vehicle list says why
            shipped[0]["tooHeavy"] = list(too_heavy)
        write(os.path.join(scenes, "Level%d.json" % n), scene)
        written.add(os.path.join(scenes, "Level%d.json" % n))
        for suffix, solution in zip(SOLUTION_SUFFIXES, shipped):
            path = os.path.join(solutions, "Level%d%s.json" % (n, suffix))
            write(path, solution)
            written.add(path)
    # A level or a second solution taken out of the campaign takes its files with it.
    for folder in (scenes, solutions):
        for path in glob.glob(os.path.join(folder, "Level*.json")):
            if re.fullmatch(r"Level\d+(-b)?\.json", os.path.basename(path)) and path not in written:
                os.remove(path)


if __name__ == "__main__":
    main()
