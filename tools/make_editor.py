#!/usr/bin/env python3
"""Writes the level editor's scene (assets/Scenes/Level editor.json): the canvas camera over the
level's grid, and the controls' camera with the tools along the top (back, ground, water, big
pivot | platform, spawn, flag, erase) and along the bottom undo, redo and the level's settings
(rails, props, ropes, vehicle, backdrop, test-play). LevelEditor (src/creator/) draws the level
and takes the presses. Run from the repository root."""

import json
import os

from backdrops import THEMES
from level_kit import (ADS_FREE_KEY, BUTTON_BORDER, INK, P, WHITE, call,
                       click_sound, label, music, sliced, slot, sprite, text, tiled)

GUI = (100, 100)  # where the controls' camera looks
SIZE = 1.05       # every button: 52 CSS pixels on a 360-pixel-high phone
STEP = 1.15
ED = ("Scripts", "LevelEditor")
TOOLS = [  # name, op, what the icon shows
    ("Ground", "toolGround"), ("Water", "toolWater"), ("Pivot", "toolPivot"),
    ("Platform", "toolPlatform"), ("Spawn", "toolSpawn"), ("Flag", "toolFlag"),
    ("Erase", "toolErase")]


def key(name, pos, op, icons, size=(SIZE, SIZE)):
    """A button whose sliced face is its click rectangle, with icons on it."""
    return {"name": name, "layer": "GUI", "position": list(pos), "components": [
        {"type": "BoxCollider3D", "size": [size[0], size[1], 1]},
        sliced("button", (size[0] * P, size[1] * P), BUTTON_BORDER, collider=True),
        {"type": "UIItem", "OnClick": [call(*ED, op)]}, click_sound()], "children": icons}


def tool_icons(name):
    if name == "Ground":
        return [tiled("Soil", (0, 0.1, -0.03), "terrain", (64, 44), "UpperCenter"),
                tiled("Turf", (0, 0.18, -0.04), "terrain_top", (64, 20), "UpperCenter")]
    if name == "Water":
        w = tiled("Water", (0, -0.05, -0.03), "fill", (64, 40), "MiddleCenter")
        w["components"][0]["color"] = [0.25, 0.5, 0.8, 1]
        return [w]
    if name == "Pivot":
        return [sprite("Icon", (0, 0, -0.03), "big_pivot", 0.9)]
    if name == "Platform":
        return [{"name": "Icon", "position": [0, 0, -0.03], "components": [
            sliced("platform", (76, 20), 8)]}]
    if name == "Spawn":
        return [sprite("Icon", (0, 0, -0.03), "car1_body", 0.42)]
    if name == "Flag":
        return [sprite("Icon", (0.05, 0, -0.03), "finish_flag", 0.38)]
    return [sprite("Icon", (0, 0.03, -0.03), "icon_remove", 0.8)]


def corner(name, anchor, children):
    return {"name": name, "components": [
        {"type": "CameraAnchor", "anchor": anchor, "anchorCamera": "Editor GUI"}],
        "children": children}


def ads():
    """The banner at the top, as in the levels; the top row leaves its middle to it."""
    return {"name": "Ads", "components": [
        {"type": "AdsManager", "testing": True, "androidFreeKey": ADS_FREE_KEY},
        {"type": "AdBanner"}]}


def top_row():
    """The tools, four either side of the middle of the top edge, where the banner shows (125
    by 50 CSS pixels: 2.5 units wide on the smallest phone)."""
    step = SIZE + 0.1
    xs = [round(-6.3 + SIZE / 2 + i * step, 3) for i in range(4)]
    xs += [round(-x, 3) for x in reversed(xs)]
    y = -0.65
    row = [key("Back button", (xs[0], y, 0), "back",
               [sprite("Icon", (-0.02, 0.05, -0.03), "icon_back", 0.9)])]
    for i, (name, op) in enumerate(TOOLS):
        row.append(key(name + " button", (xs[1 + i], y, 0), op, tool_icons(name)))
    # The chosen tool's frame: LevelEditor moves it over that tool's button.
    mark = {"name": "Tool mark", "position": [xs[1], y, -0.2], "components": [
        dict(sliced("button", (SIZE * P + 12, SIZE * P + 12), BUTTON_BORDER, [1, 0.8, 0.2, 1]),
             borderOnly=True)]}
    return corner("Top", "UpperCenter", row + [mark])


def counter(name, pos, op, icon):
    """An allowance: its element's icon and how many the level allows; a tap adds one."""
    count = text(name + " count", (0.3, -0.3, -0.1), "0", 26, WHITE)
    count["children"] = [sprite("Badge", (0, 0, 0.04), "badge")]
    return key(name, pos, op, [sprite("Icon", (-0.04, 0.05, -0.03), icon, 0.9), count])


def bottom_row():
    """Undo and redo, the allowances, the vehicle and the backdrop from the left; test-play at
    the right."""
    y = 0.65
    xs = [round(-6.3 + SIZE / 2 + i * 1.12, 3) for i in range(7)]
    undo = []
    for i, (name, op, icon) in enumerate((("Undo button", "undo", "icon_undo_arrow"),
                                          ("Redo button", "redo", "icon_redo_arrow"))):
        s = sprite("Icon", (0, 0.03, -0.03), icon, 0.8)
        s["components"][0]["collection"] = "Sprites/Game2"
        undo.append(key(name, (xs[i], y, 0), op, [s]))
    vehicle = key("Vehicle button", (xs[5], y, 0), "nextVehicle",
                  [sprite("Icon", (0, 0, -0.03), "car1_body", 0.42)])
    backdrop = key("Backdrop button", (xs[6], y, 0), "nextBackdrop",
                   [sprite("Cloud", (0.05, 0.22, -0.03), "cloud", 0.3),
                    tiled("Hills", (0, -0.4, -0.04), "hills_near", (84, 40), "LowerCenter")])
    size = (2.8, SIZE)
    icon_x = -size[0] / 2 + 0.42
    x, fit = slot(size[0], icon_x)
    test = key("Test play button", (6.3 - size[0] / 2, y, 0), "testPlay",
               [sprite("Icon", (icon_x, 0.03, -0.03), "icon_play", 0.6),
                label("Test play label", (x, 0.03, -0.05), "create_test_play", "Test play", 32,
                      INK, fit)], size)
    test["components"][1]["color"] = [0.78, 0.95, 0.72, 1]
    return corner("Bottom", "LowerCenter", undo + [
        counter("Rails button", (xs[2], y, 0), "moreRails", "icon_rail"),
        counter("Props button", (xs[3], y, 0), "moreProps", "icon_prop"),
        counter("Ropes button", (xs[4], y, 0), "moreRopes", "icon_rope"),
        vehicle, backdrop, test])


def message():
    """What the editor says (a level it cannot play yet), over the canvas above the bottom
    row."""
    return corner("Message corner", "LowerCenter", [
        {"name": "Message", "position": [0, 1.75, 0], "components": [
            {"type": "CanvasText", "text": "", "fontSize": 30, "color": INK,
             "fitWidth": round(9 * P)}]}])


def title():
    return corner("Title corner", "UpperCenter", [
        {"name": "Title", "position": [0, -1.55, 0], "components": [
            {"type": "CanvasText", "text": "", "fontSize": 28, "color": INK,
             "fitWidth": round(6 * P)}]}])


def editor():
    paths = ["Editor GUI/Controls/Top/%s button" % name for name, _ in TOOLS]
    return {"objects": [
        {"name": "Localizator", "components": [{"type": "Localizator"}]},
        {"name": "Scripts", "components": [
            {"type": "GlobalVars"},
            {"type": "LevelEditor", "camera": "Editor camera", "gui": "Editor GUI",
             "canvas": "Canvas", "message": "Editor GUI/Controls/Message corner/Message",
             "toolMark": "Editor GUI/Controls/Top/Tool mark", "tools": paths,
             "railsCount": "Editor GUI/Controls/Bottom/Rails button/Rails button count",
             "propsCount": "Editor GUI/Controls/Bottom/Props button/Props button count",
             "ropesCount": "Editor GUI/Controls/Bottom/Ropes button/Ropes button count",
             "vehicleIcon": "Editor GUI/Controls/Bottom/Vehicle button/Icon",
             "title": "Editor GUI/Controls/Title corner/Title",
             "meadowSky": THEMES["meadow"]["sky"], "duskSky": THEMES["dusk"]["sky"],
             "winterSky": THEMES["winter"]["sky"]}]},
        # The canvas (columns -12 to 24, heights -6 to 7) between the two rows of controls,
        # which take about a third of the screen's height.
        {"name": "Editor camera", "tag": "MainCamera", "position": [6, 0.6, -10], "components": [
            {"type": "Camera", "depth": 0, "orthographicSize": 11, "fitWidth": 37,
             "background": THEMES["meadow"]["sky"]}]},
        {"name": "Canvas"},
        {"name": "Editor GUI", "position": [GUI[0], GUI[1], -10], "components": [
            {"type": "Camera", "depth": 1, "clearBackground": False, "fitWidth": 12.8},
            {"type": "UIInput"}],
         "children": [
             {"name": "Controls", "position": [0, 0, 10], "children": [
                 top_row(), bottom_row(), message(), title()]}]},
        music(),
        ads(),
    ]}


def main():
    os.makedirs("assets/Scenes", exist_ok=True)
    with open("assets/Scenes/Level editor.json", "w") as f:
        json.dump(editor(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
