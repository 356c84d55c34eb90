#!/usr/bin/env python3
"""Writes the level scenes (assets/Scenes/LevelN.json) and their solutions
(assets/Solutions/LevelN.json). Every level shares the same scripts, cameras
and on-screen controls; this keeps them identical and lets a level be
described by its terrain, pivots and allowances. Run from the repository root."""

import json
import os

GAME_MENU = (100, 100)  # where the on-screen controls' camera looks


def call(target, comp, op):
    return {"target": target, "component": comp, "op": op}


def button(name, pos, on_click, label=None, size=(1.1, 1.1, 1)):
    o = {"name": name, "layer": "GUI", "position": list(pos), "components": [
        {"type": "BoxCollider3D", "size": list(size)},
        {"type": "UIItem", "OnClick": on_click}]}
    if label is not None:
        o["children"] = [{"name": name + " count", "position": [0.25, -0.3, -0.1],
                          "components": [{"type": "TextMesh", "text": label, "size": 28}]}]
    return o


def gui_event(name, path, pos, event):
    b = button(name, pos, [call("GameMenu/" + path, "ButtonEvents", "Broadcast")])
    b["components"].append({"type": "ButtonEvents", "broadcastEvent": event})
    return b


def controls():
    # Controls sit 10 units in front of their camera: a ray that starts inside a box misses it.
    return {"name": "Controls", "position": [0, 0, 10], "children": [
        button("2_Rail button", (-5.8, 3, 0), [call("Scripts", "Level", "setRail")], "0"),
        button("1_Prop button", (-4.5, 3, 0), [call("Scripts", "Level", "setProp")], "0"),
        button("3_Rope button", (-3.2, 3, 0), [call("Scripts", "Level", "setRope")], "0"),
        button("Remove button", (-1.9, 3, 0), [call("Scripts", "Level", "setRemove")]),
        button("Start button", (5.4, -3.1, 0), [call("Scripts", "Level", "startLevel")], None, (1.4, 1.1, 1)),
        gui_event("Menu button", "Controls/Menu button", (5.6, 3, 0), "ShowInGame"),
        {"name": "Level number text", "position": [0, 3.1, 0],
         "components": [{"type": "TextMesh", "text": "Level", "size": 36}]}]}


def panels():
    menu = {"name": "In game menu", "position": [0, 9, 11], "children": [
        gui_event("Resume button", "In game menu/Resume button", (0, 1.2, 0), "HideInGame"),
        gui_event("Restart button", "In game menu/Restart button", (0, 0, 0), "RestartLevel"),
        gui_event("Main menu button", "In game menu/Main menu button", (0, -1.2, 0), "MainMenuScene")]}
    complete = {"name": "Level complete", "position": [0, 0, 11], "scale": [0, 0, 1], "children": [
        {"name": "Complete text", "position": [0, 1.2, 0],
         "components": [{"type": "TextMesh", "text": "Level complete!", "size": 48}]},
        gui_event("Next button", "Level complete/Next button", (1, -0.8, 0), "NextLevel"),
        gui_event("Replay button", "Level complete/Replay button", (-1, -0.8, 0), "RestartLevel")]}
    return [menu, complete]


def ground(name, x0, x1, top, bottom=-8):
    return {"name": name, "tag": "Ground", "position": [(x0 + x1) / 2, (top + bottom) / 2],
            "components": [{"type": "BoxCollider2D", "size": [x1 - x0, top - bottom], "friction": 0.8}]}


def platform(name, pos, size):
    """A Bullet body tagged "Plane" carrying a kinematic 2D surface that follows it."""
    return {"name": name, "tag": "Plane", "position": [pos[0], pos[1], 0], "components": [
        {"type": "RigidBody3D", "mass": 20, "freezePositionX": True, "freezePositionY": True,
         "freezePositionZ": True, "freezeRotationX": True, "freezeRotationY": True,
         "freezeRotationZ": True},
        {"type": "BoxCollider3D", "size": [size[0], size[1], 1]},
        {"type": "PlaneConstruction"}],
        "children": [{"name": "Surface", "components": [
            {"type": "RigidBody2D", "isKinematic": True},
            {"type": "BoxCollider2D", "size": [size[0], size[1]], "friction": 0.8}]}]}


def ledge(name, pos, size):
    """A static 3D box a platform comes to rest on."""
    return {"name": name, "position": [pos[0], pos[1], 0],
            "components": [{"type": "BoxCollider3D", "size": [size[0], size[1], 1]}]}


def level(n, rails, props, ropes, pivots, terrain, end=False, spawn=(-6, 0.55), finish=(9, 1),
          bounds=(-12, 16, -8, 8), camera=(0, 1)):
    left, right, bottom, top = bounds
    objects = [
        {"name": "Scripts", "components": [
            {"type": "GlobalVars"},
            {"type": "Level", "levelNumber": n, "rails": rails, "props": props, "ropes": ropes,
             "endLevel": end, "follow": "Level camera"},
            {"type": "Pool"}, {"type": "Constructions"},
            {"type": "InGameMenu", "levelComplete": "GameMenu/Level complete",
             "inGameMenu": "GameMenu/In game menu", "levelInterface": "GameMenu/Controls"}]},
        {"name": "Level camera", "tag": "MainCamera", "position": [camera[0], camera[1], -5], "components": [
            {"type": "Camera"}, {"type": "ToolkitCamera", "pixelsPerMeter": 100},
            {"type": "TouchActions", "level": "Scripts", "left": "Bounds/Left", "top": "Bounds/Top",
             "right": "Bounds/Right", "bottom": "Bounds/Bottom", "stepPerSecond": 60,
             "minScale": 0.6, "maxScale": 1.6},
            {"type": "SmoothFollow", "left": "Bounds/Left", "top": "Bounds/Top",
             "right": "Bounds/Right", "bottom": "Bounds/Bottom"},
            {"type": "CameraZoom"}]},
        {"name": "GameMenu", "position": [GAME_MENU[0], GAME_MENU[1], -10],
         "components": [{"type": "Camera"}, {"type": "UIInput"}],
         "children": [controls()] + panels()},
        {"name": "Bounds", "children": [
            {"name": "Left", "position": [left, 0]}, {"name": "Right", "position": [right, 0]},
            {"name": "Bottom", "position": [0, bottom]}, {"name": "Top", "position": [0, top]}]},
        {"name": "Spawn", "tag": "Respawn", "position": [spawn[0], spawn[1], 0]},
        {"name": "Finish", "position": [finish[0], finish[1], 0], "components": [
            {"type": "BoxCollider2D", "size": [1, 2], "isTrigger": True}, {"type": "Finish", "timer": 1.0}]},
        {"name": "Pit floor", "position": [(left + right) / 2, bottom - 0.5],
         "components": [{"type": "BoxCollider2D", "size": [right - left, 1]}]},
    ] + terrain + [
        {"template": "Prefabs/BigPivot", "name": "Big pivot %d" % i, "position": list(p)}
        for i, p in enumerate(pivots)]
    return {"objects": objects}


LEVELS = {
    # Rails: one rail between two big pivots spans a short gap.
    1: (level(1, 3, 0, 0, [(0, 0), (4, 0)],
              [ground("Ground left", -12, 0, 0), ground("Ground right", 4, 16, 0)]),
        [{"kind": "Rail", "from": [0, 0], "to": [4, 0]}]),
    # Props: a two-rail deck sags without the prop from the low pivot under its middle.
    2: (level(2, 2, 1, 0, [(0, 0), (8, 0), (4, -3)],
              [ground("Ground left", -12, 0, 0), ground("Ground right", 8, 20, 0)],
              finish=(13, 1), bounds=(-12, 20, -8, 8)),
        [{"kind": "Rail", "from": [0, 0], "to": [4, 0]},
         {"kind": "Rail", "from": [4, 0], "to": [8, 0]},
         {"kind": "Prop", "from": [4, -3], "to": [4, 0]}]),
    # Ropes: the deck's middle hangs from a high pivot.
    3: (level(3, 2, 0, 1, [(0, 0), (8, 0), (4, 4)],
              [ground("Ground left", -12, 0, 0), ground("Ground right", 8, 20, 0)],
              finish=(13, 1), bounds=(-12, 20, -8, 8)),
        [{"kind": "Rail", "from": [0, 0], "to": [4, 0]},
         {"kind": "Rail", "from": [4, 0], "to": [8, 0]},
         {"kind": "Rope", "from": [4, 4], "to": [4, 0]}]),
    # Platforms: held high while building, the platform drops onto its ledge when the run
    # starts and closes the middle of the gap; rails must reach it from both sides.
    4: (level(4, 2, 0, 0, [(0, 0), (4, 0), (6, 0), (10, 0)],
              [ground("Ground left", -12, 0, 0), ground("Ground right", 10, 22, 0),
               platform("Platform", (5, 3), (1.7, 0.2)), ledge("Ledge", (5, -0.6), (1, 1))],
              end=True, finish=(15, 1), bounds=(-12, 22, -8, 8)),
        [{"kind": "Rail", "from": [0, 0], "to": [4, 0]},
         {"kind": "Rail", "from": [6, 0], "to": [10, 0]}]),
}


def main():
    os.makedirs("assets/Scenes", exist_ok=True)
    os.makedirs("assets/Solutions", exist_ok=True)
    for n, (scene, strokes) in LEVELS.items():
        with open("assets/Scenes/Level%d.json" % n, "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
        with open("assets/Solutions/Level%d.json" % n, "w") as f:
            json.dump({"vehicle": 1, "strokes": strokes}, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
