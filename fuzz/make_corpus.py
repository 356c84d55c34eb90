#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) from the shipped files.

Run from the repository root after the shipped scenes, templates, solutions or the languages
table change. Standard library only. Levels are found by file, however many there are.
"""
import base64
import hashlib
import json
import pathlib
import shutil
import sqlite3
import struct
import sys
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
CORPUS = ROOT / "fuzz" / "corpus"

sys.path.insert(0, str(ROOT / "tools"))
import level_kit  # noqa: E402


def level_code(desc, bridge=None):
    """A share code as the game writes it (src/level/level_code.h): version 1, the CRC-32 of the
    zlib stream, the stream, in base64url without padding."""
    payload = {"level": desc}
    if bridge is not None:
        payload["bridge"] = bridge
    packed = zlib.compress(json.dumps(payload, separators=(",", ":")).encode(), 9)
    raw = bytes([1]) + struct.pack(">I", zlib.crc32(packed)) + packed
    return base64.urlsafe_b64encode(raw).rstrip(b"=")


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


def store_file(rows, app_id=0x514D5354):
    """One seed for fuzz_store_file: a settings file as the game writes it (one page a table,
    rollback journal, so the bytes are the whole store)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = pathlib.Path(tmp) / "settings.db"
        db = sqlite3.connect(path)
        db.execute(f"PRAGMA application_id = {app_id}")
        db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT")
        db.executemany("INSERT INTO settings VALUES (?, ?)", rows)
        db.commit()
        db.close()
        return path.read_bytes()


def main():
    if CORPUS.exists():
        shutil.rmtree(CORPUS)
    for scene in sorted((ASSETS / "Scenes").glob("*.json")):
        put("fuzz_scene", scene.name.replace(" ", "_"), scene.read_bytes())
    # The levels' scenes are built from their descriptions now; a few of them, as built.
    for n in (1, 4, 13, 30):
        desc = json.loads((ASSETS / "Levels" / ("Level%d.json" % n)).read_text())
        put("fuzz_scene", "Level%d.json" % n,
            json.dumps(level_kit.scene(desc), separators=(",", ":")).encode())
    for path in sorted((ASSETS / "Levels").glob("Level*.json")):
        desc = json.loads(path.read_text())
        put("fuzz_level_code", path.stem, level_code(desc))
        put("fuzz_level_code", path.stem + ".json", path.read_bytes())
        solution = ASSETS / "Solutions" / path.name
        if path.stem in ("Level1", "Level13"):
            put("fuzz_level_code", path.stem + "-bridge",
                level_code(desc, json.loads(solution.read_text())))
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
    # The first three bytes of a text seed are the mesh size, the label size and its width.
    for name, text in [("word", "Play"), ("cyrillic", "Мосты и мосты"), ("cjk", "造桥 橋を架ける"),
                       ("lines", "Level\ncomplete\n\n!"), ("long", "bridge " * 700)]:
        put("fuzz_text", name, bytes([32, 28, 40]) + text.encode())
    put("fuzz_store_file", "progress.db",
        store_file([("Levels", 3), ("sounds", "True"), ("music", "False"), ("Vehicle", 2),
                    ("Stars1", 2), ("Design1", '{"strokes": []}')]))
    put("fuzz_store_file", "texts.db", store_file([("Levels", "7"), ("PrivacyPolicy", "maybe")]))
    put("fuzz_store_file", "foreign.db", store_file([("Levels", 9)], app_id=1))


if __name__ == "__main__":
    main()
