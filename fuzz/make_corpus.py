#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) from the shipped files.

Run from the repository root after the shipped scenes, templates, solutions or the languages
table change. Standard library only. Levels are found by file, however many there are.
"""
import hashlib
import pathlib
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
CORPUS = ROOT / "fuzz" / "corpus"


def put(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def store_seed(values):
    """One seed for fuzz_store_values: per key, 1 + 4 bytes for an int, 2 + text + 0xFF for a text,
    0 for a key left out; keys in the order of fuzz_rig.h."""
    out = bytearray()
    for v in values:
        if v is None:
            out.append(0)
        elif isinstance(v, int):
            out.append(1)
            out += (v & 0xFFFFFFFF).to_bytes(4, "big")
        else:
            out.append(2)
            out += v.encode() + b"\xff"
    return bytes(out)


def main():
    if CORPUS.exists():
        shutil.rmtree(CORPUS)
    for scene in sorted((ASSETS / "Scenes").glob("*.json")):
        put("fuzz_scene", scene.name.replace(" ", "_"), scene.read_bytes())
    for template in sorted((ASSETS / "Prefabs").rglob("*.json")):
        name = "_".join(template.relative_to(ASSETS / "Prefabs").parts)
        put("fuzz_template", name, template.read_bytes())
    for solution in sorted((ASSETS / "Solutions").glob("*.json")):
        put("fuzz_solution", solution.name, solution.read_bytes())
    put("fuzz_solution", "remove.json",
        b'{"vehicle": 2, "strokes": [{"kind": "Rope", "from": [-2, 0], "to": [0, 1]},'
        b' {"kind": "Remove", "at": [-1, 0.5]}]}')
    put("fuzz_languages", "Languages.csv", (ASSETS / "Languages.csv").read_bytes())
    put("fuzz_languages", "small.csv", b'Key,English,German\nPlay,"Play, now",Spielen\n')
    # Keys: Levels, sounds, music, Skip, Level, Vehicle, PrivacyPolicy, 5StarsCanShow,
    # 5StarsCycleCount, Design1, ...
    seeds = [
        [3, "True", "False", 5, 2, 1, "True", None, 4, None],
        [3, "True", None, 5, 4, 2],
        ["3", "TRUE", "false", "5", 1, 1, "maybe"],
        [7, "True", "True", 2, 1, 3, "False", 1, 0,
         '{"strokes": [{"kind": "Rail", "from": [-2, 0], "to": [2, 0]},'
         ' {"kind": "Rope", "from": [-1, 0], "to": [1, 0]}]}'],
    ]
    for seed in seeds:
        data = store_seed(seed)
        put("fuzz_store_values", hashlib.sha1(data).hexdigest()[:12], data)


if __name__ == "__main__":
    main()
