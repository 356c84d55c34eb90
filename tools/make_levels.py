#!/usr/bin/env python3
"""Writes the campaign: every level scene (assets/Scenes/LevelN.json) and its shipped solution
(assets/Solutions/LevelN.json). The levels are described in tools/levels_meadow.py (1-10),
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
    for n, (scene, solution) in sorted(levels.items()):
        level_kit.stars_par(scene, solution)
        write(os.path.join(scenes, "Level%d.json" % n), scene)
        write(os.path.join(solutions, "Level%d.json" % n), solution)
    # A level taken out of the campaign takes its files with it.
    for folder in (scenes, solutions):
        for path in glob.glob(os.path.join(folder, "Level*.json")):
            m = re.fullmatch(r"Level(\d+)\.json", os.path.basename(path))
            if m and int(m.group(1)) not in levels:
                os.remove(path)


if __name__ == "__main__":
    main()
