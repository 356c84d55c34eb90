#!/usr/bin/env python3
"""The parts every level scene is made of: scripts, cameras, on-screen controls, panels,
scenery in one of the backdrops, ground, platforms and pivots. A level is described by its
terrain, pivots and allowances (see level()); tools/make_levels.py writes them all."""

import json
import math
import os

import backdrops

# The kinds of element, one row each, as the game reads them: the buttons of a level, the
# solution strokes' helpers and the par all come from this table.
KINDS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets",
                          "ElementKinds.json")
with open(KINDS_FILE, encoding="utf-8") as _f:
    KINDS = json.load(_f)["kinds"]
# The kinds a player draws (a row with a template); the rest are tools (removal).
DRAWN_KINDS = [k["name"] for k in KINDS if "template" in k]

GAME_MENU = (100, 100)  # where the on-screen controls' camera looks
P = 100  # sprite pixels per world unit (the level camera's pixel scale)

INK = [0.176, 0.243, 0.314, 1]
WHITE = [1, 1, 1, 1]
EXTRA = 6  # scenery runs this far past the bounds, for screens wider than the level

# Nine-patch borders of the sliced regions, in their pixels.
BUTTON_BORDER = 32
PANEL_BORDER = 44
PLATE_BORDER = 20


def region(name, theme):
    """The atlas region name for a backdrop's version of a region."""
    return name + backdrops.THEMES[theme]["suffix"]


def call(target, comp, op):
    return {"target": target, "component": comp, "op": op}


def sprite(name, pos, region, scale=1.0, order=0, color=None):
    c = {"type": "Sprite", "sprite": region, "sortingOrder": order}
    if scale != 1.0:
        c["scale"] = list(scale) + [1] if isinstance(scale, tuple) else [scale, scale, 1]
    if color is not None:
        c["color"] = color
    return {"name": name, "position": list(pos), "components": [c]}


def tiled(name, pos, region, dims, anchor, order=0):
    return {"name": name, "position": list(pos), "components": [
        {"type": "TiledSprite", "sprite": region, "dimensions": [round(d) for d in dims],
         "anchor": anchor, "sortingOrder": order}]}


def sliced(region, dims, border, color=None, collider=False, order=0):
    c = {"type": "SlicedSprite", "sprite": region, "dimensions": [round(d) for d in dims],
         "borderLeft": border, "borderBottom": border, "borderRight": border, "borderTop": border,
         "sortingOrder": order}
    if collider:
        c["createBoxCollider"] = True
    if color is not None:
        c["color"] = color
    return c


def fill(name, x0, x1, y0, y1, z, color):
    """A flat rectangle of colour: the white fill region tiled and tinted."""
    o = tiled(name, ((x0 + x1) / 2, (y0 + y1) / 2, z), "fill", ((x1 - x0) * P, (y1 - y0) * P),
              "MiddleCenter")
    o["components"][0]["color"] = color
    return o


def text(name, pos, words, size, color):
    return {"name": name, "position": list(pos),
            "components": [{"type": "TextMesh", "text": words, "size": size, "color": color}]}


def click_sound():
    """Every clickable item sounds through this, so the sound switch silences them all."""
    return {"type": "SoundManager", "clickButtonSound": "Sounds/ui_click"}


# Each backdrop's music loop (tools/make_sounds.py); the menu plays the meadow's.
MUSIC = {"meadow": "Sounds/music_meadow", "dusk": "Sounds/music_canyon",
         "winter": "Sounds/music_winter"}


def music(theme="meadow"):
    """The scene's music, muted while the stored music switch is off. The loops share one
    loudness, so every backdrop plays at the same volume."""
    return {"name": "Music", "components": [
        {"type": "AudioSource", "clip": MUSIC[theme], "loop": True, "playOnAwake": True,
         "volume": 0.7, "playWhilePaused": True},
        {"type": "MusicManager"}]}


def label(name, pos, key, words, size, color, fit=0):
    """A word the player reads: a canvas label whose text comes from assets/Languages.csv under
    key when it starts. A language missing the text shows the table's English (logged once);
    words is the English text, shown should the table lack the key altogether. With fit (sprite
    pixels), a longer text is drawn smaller and then on more lines, so it keeps that width."""
    text = {"type": "CanvasText", "text": words, "fontSize": size, "color": color}
    if fit:
        text["fitWidth"] = fit
    return {"name": name, "position": list(pos), "components": [
        text, {"type": "LocalizedTextField", "fieldId": key}]}


ICON_HALF = 0.4  # half an icon's width at scale 1, world units (the icons are 80 pixels)


def slot(width, icon_x=None, icon_scale=0.6, margin=0.12):
    """Where a button's word sits and how wide it may run: between its icon (its centre icon_x
    from the button's, or none) and the button's right edge. Returns the word's x and its
    width in sprite pixels."""
    right = width / 2 - margin
    left = icon_x + ICON_HALF * icon_scale + 0.06 if icon_x is not None else -right
    return (left + right) / 2, round((right - left) * P)


def button(name, pos, on_click, icon, label=None, size=(1.1, 1.1, 1), tint=None, icon_scale=0.95):
    """A key-like button: the sliced background is the clickable rectangle, the icon sits
    on it and a counter, when given, on a dark badge in its lower right corner."""
    o = {"name": name, "layer": "GUI", "position": list(pos), "components": [
        {"type": "BoxCollider3D", "size": list(size)},
        sliced("button", (size[0] * P, size[1] * P), BUTTON_BORDER, tint, collider=True),
        {"type": "UIItem", "OnClick": on_click}, click_sound()]}
    o["children"] = [sprite("Icon", (-0.04, 0.05, -0.03), icon, icon_scale)]
    if label is not None:
        count = text(name + " count", (0.33, -0.32, -0.1), label, 26, WHITE)
        count["children"] = [sprite("Badge", (0, 0, 0.04), "badge")]
        o["children"].insert(0, count)
    return o


def menu_button(name, path, pos, event, icon, key, words, size, icon_x=0.42):
    """A wide panel button: icon at the left, its word beside it."""
    b = button(name, pos, [call("GameMenu/" + path, "ButtonEvents", "Broadcast")], icon, size=size)
    b["components"].append({"type": "ButtonEvents", "broadcastEvent": event})
    left = -size[0] / 2
    x, fit = slot(size[0], left + icon_x)
    b["children"] = [sprite("Icon", (left + icon_x, 0.03, -0.03), icon, 0.6),
                     label(name + " label", (x, 0.03, -0.05), key, words, 34, INK, fit)]
    return b


def fullscreen_button(path, pos):
    """The fullscreen switch at path: FullscreenButton hides it where the device cannot toggle
    fullscreen (a run without a window, a browser without the Fullscreen API). Its icon lies
    in the second atlas."""
    b = button("Fullscreen button", pos, [call(path, "FullscreenButton", "toggle")],
               "icon_fullscreen")
    b["children"][0]["components"][0]["collection"] = "Sprites/Game2"
    b["components"].append({"type": "FullscreenButton"})
    return b


def gui_event(name, path, pos, event, icon):
    b = button(name, pos, [call("GameMenu/" + path, "ButtonEvents", "Broadcast")], icon)
    b["components"].append({"type": "ButtonEvents", "broadcastEvent": event})
    return b


def start_button():
    """The start button shows play while building and stop during a run: a toggle that flips
    with each click, as the level does."""
    b = button("Start button", (-0.9, 0.75, 0), [call("Scripts", "Level", "startLevel")], "icon_play",
               size=(1.4, 1.1, 1), tint=[0.78, 0.95, 0.72, 1], icon_scale=1.1)
    stop = sprite("Stop icon", (-0.04, 0.05, -0.03), "icon_stop", 1.1)
    stop["active"] = False
    b["children"].append(stop)
    b["components"].append({"type": "ToggleButton", "isOn": False,
                            "onState": "GameMenu/Controls/Lower right/Start button/Stop icon",
                            "offState": "GameMenu/Controls/Lower right/Start button/Icon"})
    return b


def corner(name, anchor, children):
    """A group pinned to a corner or edge of the controls' camera; its children are laid out
    in world units from that point, so they scale with the camera and keep their corner."""
    return {"name": name, "components": [
        {"type": "CameraAnchor", "anchor": anchor, "anchorCamera": "GameMenu"}],
        "children": children}


def kind_buttons():
    """One button per row of the kind table, in its order, 1.25 apart; a drawn kind's shows
    what is left of its allowance."""
    def choose(k):
        # The named setters of the first kinds; any other kind goes by its word.
        if "setter" in k:
            return call("Scripts", "Level", k["setter"])
        return dict(call("Scripts", "Level", "setBuildKind"), arg=k["name"])
    return [button(k["button"], (round(0.7 + 1.25 * i, 2), -0.7, 0), [choose(k)], k["icon"],
                   "0" if k["name"] in DRAWN_KINDS else None)
            for i, k in enumerate(KINDS)]


def controls():
    # Controls sit 10 units in front of their camera: a ray that starts inside a box misses it.
    # The camera shows at least 12.8 units across, so the top row never overlaps.
    return run_controls({"name": "Controls", "position": [0, 0, 10], "children": [
        corner("Upper left", "UpperLeft", kind_buttons()),
        corner("Lower right", "LowerRight", [start_button()]),
        corner("Upper right", "UpperRight", [
            gui_event("Menu button", "Controls/Upper right/Menu button", (-0.7, -0.7, 0),
                      "ShowInGame", "icon_menu")]),
        corner("Upper center", "UpperCenter", [
            {"name": "Level number text", "position": [0, -0.5, 0],
             "components": [{"type": "TextMesh", "text": "Level", "size": 36, "color": WHITE}],
             "children": [{"name": "Plate", "position": [0, 0, 0.05],
                           "components": [sliced("plate", (240, 62), PLATE_BORDER)]}]}])]})


def letterbox():
    """Bars over the level beyond a 4:3 band, seen only on a portrait screen: there the
    level shows letterboxed at its landscape width with every control on the bars. They stand
    in front of the panels (hiding the closed menu above the band) and behind the controls."""
    dark = [0.08, 0.1, 0.16, 1]
    return [fill("Letterbox top", -40, 40, 4.8, 60, 10.5, dark),
            fill("Letterbox bottom", -40, 40, -60, -4.8, 10.5, dark)]


CLEAR_WIDTH = 2.1  # room for "Очистити" at the least text size beside the icon
SKIP_WIDTH = 2.5


def building_aids(controls_group):
    """The editor's own controls and hints, among the level controls so they hide with them:
    the Clear button, and the hints it shows (written clear; the editor makes them opaque)."""
    width = CLEAR_WIDTH
    clear = button("Clear button", (0.15 + width / 2, 0.65, 0),
                   [call("Level camera", "TouchActions", "Clear")], "icon_remove",
                   size=(width, 1.0, 1), icon_scale=0.6)
    icon_x = -width / 2 + 0.45
    x, fit = slot(width, icon_x, 0.55)
    clear["children"] = [sprite("Icon", (icon_x, 0.03, -0.03), "icon_remove", 0.55),
                         label("Clear label", (x, 0.03, -0.05), "clear", "Clear", 30, INK, fit)]
    hints = [hint_label(name, key, words) for name, key, words in [
        ("Too short hint", "hint_too_short", "Too short"),
        ("Duplicate hint", "hint_duplicate", "Already built"),
        ("None left hint", "hint_none_left", "None left"),
        ("Longest hint", "hint_longest", "Longest reach"),
        ("Try again hint", "try_again", "Try again")]]
    controls_group["children"] += [corner("Lower left", "LowerLeft", [clear])]
    # Under the level number, in its group, so the banner that pushes it down moves them too.
    centre = next(g for g in controls_group["children"] if g["name"] == "Upper center")
    centre["children"] += hints
    return controls_group


# The hints' line, below the top edge of the screen: under the level number and clear of the
# row of tool buttons.
HINT_Y = -1.75
HINT_WIDTH = 420  # sprite pixels a hint's words may take; its backing is a little wider


def hint_label(name, key, words):
    """A hint: white words on a dark plate (the editor shows and hides both), so it reads on
    every backdrop. Written clear and with its plate off."""
    o = label(name, (0, HINT_Y, 0), key, words, 38, WHITE[:3] + [0], HINT_WIDTH)
    backing = {"name": "Backing", "position": [0, 0, 0.05], "active": False,
               "components": [sliced("plate", (HINT_WIDTH + 40, 66), PLATE_BORDER)]}
    o["children"] = o.get("children", []) + [backing]
    return o


# ---- the run view: stress colours and their legend, undo and redo, the slow replay, stars

RUN_VIEW = "GameMenu/Run view"
# The stress tint's two ends, as the game draws them (RunView's stressTint): pale at a small
# share, the full colour at the break force.
TENSION = [0.16, 0.47, 0.96]
COMPRESSION = [1.0, 0.56, 0.05]


def stress_swatch(hue, t):
    """The tint at share t as it shows over a light element: opaque, so the dark plate under
    the legend does not darken it."""
    pale = 0.92
    k = 0.5 + 0.5 * t
    a = 0.6 + 0.4 * t
    return [round(a * (pale + (c - pale) * k) + (1 - a) * 0.85, 3) for c in hue] + [1]


def stress_legend():
    """What the colours mean, shown by the run view while a run lasts: blue pulls an element
    apart, orange pushes it together, and the stronger the colour the nearer its joint is to
    breaking."""
    rows = []
    for i, (key, words, hue) in enumerate([("tension", "Tension", TENSION),
                                           ("compression", "Compression", COMPRESSION)]):
        y = 0.02 - 0.42 * i
        for k in range(5):
            rows.append(fill("%s swatch %d" % (words, k), -1.45 + 0.22 * k, -1.25 + 0.22 * k,
                             y - 0.13, y + 0.13, -0.03, stress_swatch(hue, k / 4)))
        rows.append(label(words + " label", (0.45, y, -0.05), key, words, 26, WHITE))
    rows.append(label("Load scale label", (0, 0.44, -0.05), "load_scale", "Load of break force",
                      24, WHITE))
    return {"name": "Stress legend", "active": False, "position": [-2.25, -2.0, 0],
            "children": [{"name": "Plate", "position": [0, 0, 0.05],
                          "components": [sliced("plate", (330, 136), PLATE_BORDER)]}] + rows}


def run_controls(controls_group):
    """The run view's controls among the level controls: the stress switch and its legend at
    the upper right, undo and redo beside Clear, and "Replay slow" beside the start button
    (the run view shows it once a run has ended)."""
    groups = {g["name"]: g for g in controls_group["children"]}
    stress = button("Stress button", (-1.95, -0.7, 0), [call(RUN_VIEW, "RunView", "toggleStress")],
                    "icon_stress")
    off = sprite("Off icon", (0.2, -0.2, -0.06), "icon_off", 0.5)
    off["active"] = False
    stress["children"].append(off)
    groups["Upper right"]["children"] += [stress, stress_legend()]
    # Beside Clear, a finger's gap apart.
    undo_x = 0.15 + CLEAR_WIDTH + 0.1 + 0.5
    undo = button("Undo button", (undo_x, 0.65, 0), [call("Level camera", "TouchActions", "Undo")],
                  "icon_undo_arrow", size=(1.0, 1.0, 1), icon_scale=0.7)
    redo = button("Redo button", (undo_x + 1.15, 0.65, 0),
                  [call("Level camera", "TouchActions", "Redo")], "icon_redo_arrow",
                  size=(1.0, 1.0, 1), icon_scale=0.7)
    # Brings back the opening view, for a player who has pinched and panned the level away.
    frame = button("Frame button", (undo_x + 2.3, 0.65, 0),
                   [call("Level camera", "TouchActions", "FrameLevel")], "icon_frame",
                   size=(1.0, 1.0, 1), icon_scale=0.7)
    for b in (undo, redo, frame):
        b["children"][0]["components"][0]["collection"] = "Sprites/Game2"
    slow = wide_button("Replay slow button", (-2.85, 0.75, 0),
                       [call(RUN_VIEW, "RunView", "replaySlow")], "icon_slow")
    slow["active"] = False
    groups["Lower right"]["children"].append(slow)
    controls_group["children"].append(corner("Undo corner", "LowerLeft", [undo, redo, frame]))
    return controls_group


def wide_button(name, pos, on_click, icon, size=(2.3, 1.0, 1)):
    b = button(name, pos, on_click, icon, size=size, icon_scale=0.55)
    icon_x = -size[0] / 2 + 0.4
    x, fit = slot(size[0], icon_x, 0.55)
    b["children"] = [sprite("Icon", (icon_x, 0.03, -0.03), icon, 0.55),
                     label(name.replace(" button", " label"), (x, 0.03, -0.05), "replay_slow",
                           "Replay slow", 28, INK, fit)]
    return b


def run_panel(complete):
    """The level-complete panel's part: its stars show what the bridge earned (LevelStars; the
    level tool writes its par), and "Replay slow" plays the run again, in the middle of the
    panel's row of buttons."""
    complete.setdefault("components", []).append({"type": "LevelStars"})
    # What earned the stars and what the next one needs; LevelStars writes it at completion.
    complete["children"].append(
        {"name": "Stars text", "position": [0, 1.9, 0], "components": [
            {"type": "CanvasText", "text": "", "fontSize": 26, "color": INK, "fitWidth": 700}]})
    complete["children"].append(
        wide_button("Replay slow panel button", (0, PANEL_ROW_Y, 0),
                    [call(RUN_VIEW, "RunView", "replaySlowFromPanel")], "icon_slow",
                    size=(REPLAY_SLOW_WIDTH, 1.0, 1)))
    return complete


def run_view():
    return {"name": "Run view", "components": [
        {"type": "RunView", "legend": "GameMenu/Controls/Upper right/Stress legend",
         "replayButton": "GameMenu/Controls/Lower right/Replay slow button",
         "completePanel": "GameMenu/Level complete",
         "stressOffIcon": "GameMenu/Controls/Upper right/Stress button/Off icon"}]}


def stars_par(desc, solution):
    """Writes the level's par, the shipped solution's elements, into its description."""
    desc["par"] = sum(1 for s in solution["strokes"] if s["kind"] in DRAWN_KINDS)


def scene_par(scene, par):
    """Writes a par into a scene's LevelStars."""
    for o in scene["objects"]:
        for child in o.get("children", []):
            for c in child.get("components", []):
                if c["type"] == "LevelStars":
                    c["par"] = par


# How far the in-game menu slides down to open (InGameMenu's drop).
MENU_DROP = 9


def shade(name, panel, z, travel=0):
    """Dims the level behind a panel: a sheet over the whole screen, whatever its shape, that
    fades in as the panel comes (PanelShade) instead of travelling or growing with it."""
    # One quad of the fill region (64 pixels) stretched over 40 × 30 units: more than any
    # landscape screen shows, and a portrait one's bars cover the rest.
    o = sprite(name, (0, 0, z), "fill", (40 * P / 64, 30 * P / 64), color=[0.08, 0.1, 0.16, 0])
    o["components"].append({"type": "PanelShade", "panel": "GameMenu/" + panel, "alpha": 0.45,
                            "travel": travel})
    return o


# The level-complete panel's row of buttons: its height, the gap between them, the width of
# "Replay slow".
PANEL_ROW_Y = -0.85
PANEL_ROW_GAP = 0.2
REPLAY_SLOW_WIDTH = 2.6


def sound_switch(name, pos, icon, component, collection=None):
    """A sound or music toggle of the in-game menu: the icon (from collection when it is not the
    first atlas), with a red slash over it while the switch is off (the main menu's options
    have the same two)."""
    path = "GameMenu/In game menu/" + name
    b = button(name, pos, [], icon, size=(1.2, 1.0, 1), icon_scale=0.8)
    if collection:
        b["children"][0]["components"][0]["collection"] = collection
    b["components"] += [{"type": "ToggleButton", "offState": path + "/Off",
                         "OnToggle": [call(path, component["type"], "onToggle")]}, component]
    off = sprite("Off", (-0.04, 0.05, -0.06), "icon_off", 0.8)
    off["active"] = False
    b["children"].append(off)
    return b


def tip_again_button(pos, size):
    """The pause menu's "Show the tip again": the tip comes back and the menu closes."""
    b = menu_button("Tip again button", "In game menu/Tip again button", pos, "HideInGame",
                    "hand", "show_tip", "Show the tip again", size)
    b["children"][0]["components"][0]["collection"] = "Sprites/Game2"
    item = next(c for c in b["components"] if c["type"] == "UIItem")
    item["OnClick"].insert(0, call("Scripts", "TeachingTip", "showAgain"))
    return b


def panels(end=False, tip=False):
    wide = (3.4, 1.0, 1)
    # The wide buttons on the left, the sound and music switches in a column beside them. A
    # level with a tip has a fourth wide button: the panel grows down and the rows close up, so
    # its top stays below the banner strip at the top of the screen.
    left = -0.8
    step = 1.15 if tip else 1.2
    top = 0.85 if not tip else 0.95
    height = 500 if not tip else 580
    rows = [round(top - step * i, 2) for i in range(4)]
    menu = {"name": "In game menu", "position": [0, MENU_DROP, 11], "children": [
        # Below the banner strip at the top of the screen.
        {"name": "Panel", "position": [0, round((500 - height) / 200, 2) if tip else 0, 0.5],
         "components": [sliced("panel", (640, height), PANEL_BORDER)]},
        label("Paused text", (0, 1.85, 0), "paused", "Paused", 48, INK),
        menu_button("Resume button", "In game menu/Resume button", (left, rows[0], 0),
                    "HideInGame", "icon_play", "resume", "Resume", wide),
        menu_button("Restart button", "In game menu/Restart button", (left, rows[1], 0),
                    "RestartLevel", "icon_restart", "restart", "Restart", wide),
        menu_button("Main menu button", "In game menu/Main menu button", (left, rows[2], 0),
                    "MainMenuScene", "icon_home", "main_menu", "Main menu", wide),
        sound_switch("Sounds button", (2.05, rows[0], 0), "icon_speaker", {"type": "SoundsButton"},
                     "Sprites/Game2"),
        sound_switch("Music button", (2.05, rows[1], 0), "icon_music",
                     {"type": "MusicButton", "musicManager": "Music"}),
        # The upper left is free while the menu is open (the tools hide), and far from the
        # menu button the player has just tapped, so a second tap there toggles nothing.
        fullscreen_button("GameMenu/In game menu/Fullscreen button", (-5.2, 2.9, 0))]}
    if tip:
        menu["children"].append(tip_again_button((left, rows[3], 0), wide))
    pair = (2.0, 1.0, 1)
    leave = (2.4, 1.0, 1) if end else pair
    # One row at the bottom: Replay, Replay slow, then the way on (Next, or on the last level
    # Main menu), with a gap between buttons so each stays a finger's target.
    row = [pair[0], REPLAY_SLOW_WIDTH, leave[0]]
    span = sum(row) + PANEL_ROW_GAP * (len(row) - 1)
    replay_x = -span / 2 + row[0] / 2
    leave_x = span / 2 - row[2] / 2
    # Behind the in-game menu, so the menu's panel and buttons are in front should both show.
    complete = {"name": "Level complete", "position": [0, 0, 12], "scale": [0, 0, 1], "children": [
        {"name": "Panel", "position": [0, 0.45, 0.5],
         "components": [sliced("panel", (round((span + 0.6) * P), 420), PANEL_BORDER)]},
        sprite("Star left", (-1.0, 2.45, -0.02), "star", 0.75, 1),
        sprite("Star middle", (0, 2.65, -0.03), "star", 1.0, 2),
        sprite("Star right", (1.0, 2.45, -0.02), "star", 0.75, 1),
        label("Complete text", (0, 1.38, 0), "level_complete", "Level complete!", 48, INK),
        menu_button("Replay button", "Level complete/Replay button", (replay_x, PANEL_ROW_Y, 0),
                    "RestartLevel", "icon_restart", "replay", "Replay", pair, 0.36)]}
    if end:
        # The last level takes its Next button away; the way on is back to the menu.
        complete["children"].append(
            menu_button("Home button", "Level complete/Home button", (leave_x, PANEL_ROW_Y, 0),
                        "MainMenuScene", "icon_home", "main_menu", "Main menu", leave, 0.36))
    else:
        complete["children"].append(
            menu_button("Next button", "Level complete/Next button", (leave_x, PANEL_ROW_Y, 0),
                        "NextLevel", "icon_next", "next", "Next", pair, 0.36))
    share_row(complete)
    # Each just behind its panel: the menu's in front of the complete panel, should both show.
    return [shade("In game menu shade", "In game menu", 12, MENU_DROP), menu,
            shade("Level complete shade", "Level complete", 13), run_panel(complete), run_view()]


def ground(name, x0, x1, top, bottom=-8):
    """A solid piece of ground from x0 to x1, its top at top (a level's piece)."""
    g = {"kind": "ground", "name": name, "from": x0, "to": x1, "top": top}
    if bottom != -8:
        g["bottom"] = bottom
    return g


def platform(name, pos, size, theme="meadow"):
    """A platform held still while building and released by the run (a level's piece)."""
    return {"kind": "platform", "name": name, "at": list(pos), "size": list(size),
            "backdrop": theme}


def ledge(name, pos, size, foot=-8.3, theme="meadow"):
    """A stone a platform comes to rest on, its column down to foot (a level's piece)."""
    o = {"kind": "ledge", "name": name, "at": list(pos), "size": list(size), "backdrop": theme}
    if foot != -8.3:
        o["foot"] = foot
    return o


def ground_object(p):
    x0, x1, top, bottom = p["from"], p["to"], p["top"], p.get("bottom", -8)
    return {"name": p["name"], "tag": "Ground", "position": [(x0 + x1) / 2, (top + bottom) / 2],
            "components": [{"type": "BoxCollider2D", "size": [x1 - x0, top - bottom], "friction": 0.8}]}


def platform_object(p):
    """A Bullet body tagged "Plane" carrying a kinematic 2D surface that follows it."""
    pos, size, theme = p["at"], p["size"], p["backdrop"]
    return {"name": p["name"], "tag": "Plane", "position": [pos[0], pos[1], 0], "components": [
        {"type": "RigidBody3D", "mass": 20, "freezePositionX": True, "freezePositionY": True,
         "freezePositionZ": True, "freezeRotationX": True, "freezeRotationY": True,
         "freezeRotationZ": True},
        {"type": "BoxCollider3D", "size": [size[0], size[1], 1]},
        {"type": "PlaneConstruction"},
        {"type": "SlicedSprite", "sprite": region("platform", theme), "dimensions": [size[0] * P, size[1] * P],
         "borderLeft": 12, "borderRight": 12, "borderBottom": 10, "borderTop": 10}],
        "children": [{"name": "Surface", "components": [
            {"type": "RigidBody2D", "isKinematic": True},
            {"type": "BoxCollider2D", "size": [size[0], size[1]], "friction": 0.8}]}]}


def ledge_object(p):
    """A static 3D box a platform comes to rest on, drawn as a stone column down into the pit."""
    pos, size, foot, theme = p["at"], p["size"], p.get("foot", -8.3), p["backdrop"]
    return {"name": p["name"], "position": [pos[0], pos[1], 0],
            "components": [{"type": "BoxCollider3D", "size": [size[0], size[1], 1]}],
            "children": [tiled("Pillar", (0, size[1] / 2, 1), region("pillar", theme),
                               (size[0] * P, (pos[1] + size[1] / 2 - foot) * P), "UpperCenter")]}


PIECE_OBJECTS = {"ground": ground_object, "platform": platform_object, "ledge": ledge_object}


def scenery(bounds, terrain, theme):
    """Everything drawn behind the play: hills, clouds, the valley and water of the pit, and
    soil with a turf edge over each ground collider (cliff faces where a gap begins)."""
    t = backdrops.THEMES[theme]
    sfx = t["suffix"]
    left, right, bottom, top = bounds
    x0, x1 = left - EXTRA, right + EXTRA
    width, mid = x1 - x0, (left + right) / 2
    deep = bottom - 4  # fills run past the lowest the camera goes
    kids = [
        tiled("Hills far", (mid, 0.8, 25), "hills_far" + sfx, (width * P, 160), "LowerCenter"),
        fill("Hills far fill", x0, x1, -0.4, 0.82, 25.5, t["hills_far_low"]),
        tiled("Hills near", (mid, -0.1, 20), "hills_near" + sfx, (width * P, 128), "LowerCenter"),
        sprite("Valley", (mid, (-0.08 + bottom) / 2, 20.5), "valley" + sfx,
               (width * P / 8, (-0.08 - bottom) * P / 256)),
    ]
    grounds = sorted((g["position"][0] - g["components"][0]["size"][0] / 2,
                      g["position"][0] + g["components"][0]["size"][0] / 2)
                     for g in terrain if g.get("tag") == "Ground")
    edge, gaps = left, []
    for g0, g1 in grounds:
        if g0 > edge:
            gaps.append((edge, g0))
        edge = max(edge, g1)
    for i, (g0, g1) in enumerate(gaps):
        # Water fills each gap to above the pit floor and in front of a fallen vehicle, so a
        # fall ends in a splash the camera can still see.
        kids += [tiled("Water %d" % i, ((g0 + g1) / 2, bottom + 0.6, -1), "pit_floor" + sfx,
                       ((g1 - g0) * P, 48), "UpperCenter"),
                 fill("Deep water %d" % i, g0, g1, deep, bottom + 0.2, -1, t["water_deep"])]
    n = int(width // 5)
    for i in range(n):  # a loose row of clouds, the same every run
        x = x0 + (i + 0.5) * width / n + (0.9 if i % 2 else -0.6)
        kids.append(sprite("Cloud %d" % i, (x, 3.0 + 1.1 * ((i * 7) % 3), 30 + i % 2), "cloud" + sfx,
                           0.7 + 0.15 * ((i * 5) % 3)))
    for g in terrain:
        if g.get("tag") != "Ground":
            continue
        (gx, gy), (w, h) = g["position"], g["components"][0]["size"]
        g0, g1, gtop = gx - w / 2, gx + w / 2, gy + h / 2
        gap_left, gap_right = g0 > left, g1 < right
        v0 = g0 if gap_left else x0
        v1 = g1 if gap_right else x1
        t0 = v0 + (0.2 if gap_left else 0)  # the turf ends in a rounded cap at a cliff
        t1 = v1 - (0.2 if gap_right else 0)
        name = g["name"]
        kids += [
            tiled(name + " soil", ((v0 + v1) / 2, gtop, 3), "terrain" + sfx,
                  ((v1 - v0) * P, (gtop - deep) * P), "UpperCenter"),
            tiled(name + " turf", ((t0 + t1) / 2, gtop + 0.08, 2.8), "terrain_top" + sfx,
                  ((t1 - t0) * P, 32), "UpperCenter")]
        if gap_right:
            kids += [tiled(name + " cliff", (g1, gtop, 2.9), "terrain_edge_r" + sfx,
                           (24, (gtop - deep) * P), "UpperRight"),
                     sprite(name + " turf end", (g1 - 0.12, gtop - 0.08, 2.7), "grass_cap_r" + sfx)]
        if gap_left:
            kids += [tiled(name + " cliff", (g0, gtop, 2.9), "terrain_edge_l" + sfx,
                           (24, (gtop - deep) * P), "UpperLeft"),
                     sprite(name + " turf end", (g0 + 0.12, gtop - 0.08, 2.7), "grass_cap_l" + sfx)]
    return {"name": "Scenery", "children": kids}


# The campaign's last level: its completion panel leads home instead of on.
LAST_LEVEL = 30


def stroke_of(kind):
    """The helper that writes a solution's stroke of kind from a to b (world units)."""
    def stroke(a, b):
        return {"kind": kind, "from": list(a), "to": list(b)}
    stroke.__doc__ = "A stroke of a solution: a %s from a to b (world units)." % kind.lower()
    return stroke


# R(a, b), Pr(a, b), Ro(a, b), …: each drawn kind's helper, named in the table's "stroke".
for _k in KINDS:
    if "stroke" in _k:
        globals()[_k["stroke"]] = stroke_of(_k["name"])


def entry(scene, strokes, vehicle=1, second=None, second_vehicle=None, too_heavy=(),
          car_bridge=None):
    """A level as the campaign lists it: its scene, the solution that ships with it (the par:
    the cheapest known), a second one that carries the load another way (LevelN-b.json;
    second_vehicle defaults to vehicle), and the vehicles too heavy for it (the vehicle list
    says so; every other vehicle completes it with one of the two solutions). car_bridge, on a
    level for a heavy vehicle, is a bridge the car crosses and that vehicle does not: it joins
    the naive catalogue (tools/make_naive.py), to show the weight is what the level asks for."""
    solutions = [{"vehicle": vehicle, "strokes": strokes}]
    if second is not None:
        solutions.append({"vehicle": second_vehicle or vehicle, "strokes": second})
    if car_bridge is not None:
        solutions.append({"vehicle": 1, "strokes": car_bridge, "carBridge": True})
    # scene is the level's description: it carries its par, vehicle and too heavy ones too.
    stars_par(scene, solutions[0])
    scene["vehicle"] = vehicle
    if too_heavy:
        scene["tooHeavy"] = sorted(too_heavy)
    return scene, solutions, sorted(too_heavy)


# The level camera's zoom: the pinch's widest and narrowest, and what the opening view frames
# around the spawn, the big pivots and the flag (CameraZoom's margin, world units).
MIN_ZOOM = 0.5
MAX_ZOOM = 1.6
FRAME_MARGIN = 1.5
# Half the view at zoom 1 on a 4:3 screen, the shape that shows the least width for its height
# (the design width, 12.8 units, and 9.6 high); narrower screens show a 4:3 band.
HALF_VIEW_4_3 = (6.4, 4.8)


def view_fit(pivots, spawn, finish, bounds):
    """The widest zoom of a level and its bounds, grown so that at 4:3 that zoom is reachable
    and its view holds the spawn, every big pivot and the flag with the framing margin: the
    zoom goes below MIN_ZOOM for a level too wide for it, and the top bound rises (sky only)
    where the view at that zoom would be taller than the bounds. Returns (zoom, bounds)."""
    xs = [p[0] for p in pivots] + [spawn[0], finish[0]]
    ys = [p[1] for p in pivots] + [spawn[1], finish[1]]
    need_x = (max(xs) - min(xs)) / 2 + FRAME_MARGIN
    need_y = (max(ys) - min(ys)) / 2 + FRAME_MARGIN
    zoom = min(MIN_ZOOM, HALF_VIEW_4_3[0] / need_x, HALF_VIEW_4_3[1] / need_y)
    zoom = math.floor(zoom * 100) / 100  # a round figure, never above the fit
    left, right, bottom, top = bounds
    assert right - left >= 2 * HALF_VIEW_4_3[0] / zoom, "level bounds narrower than its view"
    top = max(top, round(bottom + math.ceil(2 * HALF_VIEW_4_3[1] / zoom * 10) / 10, 1))
    return zoom, (left, right, bottom, top)


def level(n, rails, props, ropes, pivots, terrain, end=None, spawn=(-6, 0.55), finish=(9, 1),
          bounds=(-12, 16, -8, 8), camera=(0, 1), theme="meadow", others=None, tip=None):
    """A level's description (docs/level-format.md): allowances of each element, big pivots,
    terrain pieces (ground, platforms, ledges), where the vehicle starts and the flag stands,
    the camera's bounds. others gives the allowances of kinds added to the kind table, by slot
    ({"cables": 2}); tip names the idea the level teaches (TIPS), which the pause menu can show
    again. The game builds the scene from it and the shared template (scene() here)."""
    end = n == LAST_LEVEL if end is None else end
    desc = {"format": FORMAT, "level": n, "backdrop": theme,
            "allowances": {"rails": rails, "props": props, "ropes": ropes},
            "pivots": [list(p) for p in pivots], "pieces": list(terrain),
            "spawn": list(spawn), "finish": list(finish), "bounds": list(bounds),
            "camera": list(camera)}
    if others:
        desc["allowances"]["others"] = dict(sorted(others.items()))
    if end:
        desc["end"] = True
    if tip:
        desc["tip"] = tip
    return desc


# The description format's version (docs/level-format.md); the game reads this one.
FORMAT = 1


def scene(desc):
    """The whole level scene of a description, as the game builds it (src/level/
    level_builder.cpp does the same from assets/Levels/Template.json): the tools check the two
    agree, and write the template from it."""
    n, theme, tip = desc["level"], desc["backdrop"], desc.get("tip")
    allow = desc["allowances"]
    rails, props, ropes = allow["rails"], allow["props"], allow["ropes"]
    others = allow.get("others")
    pivots = [tuple(p) for p in desc["pivots"]]
    spawn, finish, camera = tuple(desc["spawn"]), tuple(desc["finish"]), tuple(desc["camera"])
    end = desc.get("end", False)
    terrain = [PIECE_OBJECTS[p["kind"]](p) for p in desc["pieces"]]
    sfx = backdrops.THEMES[theme]["suffix"]
    least_zoom, bounds = view_fit(pivots, spawn, finish, tuple(desc["bounds"]))
    left, right, bottom, top = bounds
    objects = [
        {"name": "Scripts", "components": [
            {"type": "GlobalVars"},
            dict({"type": "Level", "levelNumber": n, "rails": rails, "props": props, "ropes": ropes,
                  "endLevel": end, "follow": "Level camera"},
                 **({"otherAllowances": ["%s %d" % kv for kv in sorted(others.items())]}
                    if others else {})),
            {"type": "Pool"}, {"type": "Constructions"},
            {"type": "InGameMenu", "levelComplete": "GameMenu/Level complete",
             "inGameMenu": "GameMenu/In game menu", "levelInterface": "GameMenu/Controls"},
            {"type": "BackKey"}, {"type": "GridHints"}]},
        # The table of the panels' words; it outlives the scene, so it stands on its own object.
        {"name": "Localizator", "components": [{"type": "Localizator"}]},
        {"name": "Level camera", "tag": "MainCamera", "position": [camera[0], camera[1], -5], "components": [
            {"type": "Camera", "depth": 0, "background": backdrops.THEMES[theme]["sky"]},
            {"type": "ToolkitCamera", "pixelsPerMeter": 100},
            {"type": "TouchActions", "level": "Scripts", "left": "Bounds/Left", "top": "Bounds/Top",
             "right": "Bounds/Right", "bottom": "Bounds/Bottom", "stepPerSecond": 60,
             "minScale": least_zoom, "maxScale": MAX_ZOOM},
            {"type": "SmoothFollow", "left": "Bounds/Left", "top": "Bounds/Top",
             "right": "Bounds/Right", "bottom": "Bounds/Bottom"},
            {"type": "CameraZoom", "leastZoom": least_zoom}],
         # The sky travels with the camera, far behind everything, so it fills the view at every
         # zoom and screen shape.
         "children": [sprite("Sky", (0, 0, 45), "sky" + sfx, (600, 10))]},
        {"name": "GameMenu", "position": [GAME_MENU[0], GAME_MENU[1], -10],
         "components": [{"type": "Camera", "depth": 1, "clearBackground": False, "fitWidth": 12.8},
                        {"type": "UIInput"}],
         "children": [building_aids(controls())] + panels(end, tip is not None) + letterbox()},
        {"name": "Bounds", "children": [
            {"name": "Left", "position": [left, 0]}, {"name": "Right", "position": [right, 0]},
            {"name": "Bottom", "position": [0, bottom]}, {"name": "Top", "position": [0, top]}]},
        {"name": "Spawn", "tag": "Respawn", "position": [spawn[0], spawn[1], 0]},
        {"name": "Finish", "position": [finish[0], finish[1], 0], "components": [
            {"type": "BoxCollider2D", "size": [1, 2], "isTrigger": True},
            {"type": "Finish", "timer": 1.0, "sting": "Sounds/level_complete"}],
         "children": [sprite("Flag", (0, 0, 0.5), "finish_flag")]},
        {"name": "Pit floor", "position": [(left + right) / 2, bottom - 0.5],
         "components": [{"type": "BoxCollider2D", "size": [right - left, 1]}]},
        music(theme),
        scenery(bounds, terrain, theme),
    ] + terrain + [
        {"template": "Prefabs/BigPivot", "name": "Big pivot %d" % i, "position": list(p)}
        for i, p in enumerate(pivots)]
    player_services(objects, n, end)
    if tip:
        teaching(objects, tip)
    out = {"objects": objects}
    if "par" in desc:
        scene_par(out, desc["par"])
    return out


# ---- teaching: one line for what a level brings first, a hand on the first

# Each tip once, on the level where its idea first appears: its name in the store (the game's
# "Tips" key), its text's key and English words, and whether a hand shows the drag between the
# first two big pivots (then only a placed element or Got it ends it).
TIPS = {
    "drag": ("tip_drag", "Drag from an orange pivot to the other side", True),
    "prop": ("tip_prop", "Props push: brace the deck from the pivot below", False),
    "rope": ("tip_rope", "Ropes only pull: hang the deck from the pivot above", False),
    "platform": ("tip_platform", "The platform drops into the gap when the run starts", False),
    "truck": ("tip_truck", "The truck is heavy: build a stronger bridge for it", False),
}
TIP_PATH = "GameMenu/Controls/Tip"
GOT_IT_WIDTH = 1.9
# The hand's line sits below the middle of the screen, over the first level's gap; a line
# alone sits in the lower row between redo and start (wherever a level's pivots are, that row
# is the controls'), anchored to the lower edge, and gives way to "Replay slow", which stands
# there after a run.
HAND_CARD = dict(width=7.6, position=(0, -1.55, 0))
LINE_CARD = dict(width=6.3, position=(1.5, 0.62, 0))
REPLAY_SLOW = "GameMenu/Controls/Lower right/Replay slow button"


def tip_card(name, width, position):
    """The tip's line on a plate, with its Got it button at the right."""
    key, words, _ = TIPS[name]
    got_x = width / 2 - 0.12 - GOT_IT_WIDTH / 2
    got = button("Got it button", (got_x, 0, -0.1), [call("Scripts", "TeachingTip", "gotIt")],
                 "icon_play", size=(GOT_IT_WIDTH, 1.0, 1), tint=[0.78, 0.95, 0.72, 1])
    got["children"] = [label("Got it label", (0, 0.03, -0.05), "got_it", "Got it", 30, INK,
                             round((GOT_IT_WIDTH - 0.3) * P))]
    text_right = got_x - GOT_IT_WIDTH / 2 - 0.12
    text_left = -width / 2 + 0.2
    line = label("Tip text", ((text_left + text_right) / 2, 0.02, -0.05), key, words, 30, WHITE,
                 round((text_right - text_left) * P))
    return {"name": "Tip", "active": False, "position": list(position), "children": [
        {"name": "Plate", "position": [0, 0, 0.05],
         "components": [sliced("plate", (width * P, 120), PLATE_BORDER)]},
        line, got]}


TRAIL_DOTS = 7


def tip_hand():
    """The hand that drags from pivot to pivot, in the level in front of the bridge; its
    fingertip (the picture's upper left) is the object's place. A trail of dots behind it, from
    the pivot it left (TeachingTip spreads them), shows the line a drag draws."""
    trail = [sprite("Trail %d" % i, (0, 0, 0.05), "grid_dot", 2.4, 29, [1, 0.86, 0.4, 1])
             for i in range(TRAIL_DOTS)]
    return {"name": "Tip hand", "active": False, "position": [0, 0, -2], "children": [
        {"name": "Picture", "position": [0.29, -0.47, 0], "components": [
            {"type": "Sprite", "sprite": "hand", "collection": "Sprites/Game2", "scale": [1.3, 1.3, 1],
             "sortingOrder": 30}]}] + trail}


def teaching(objects, name):
    """Adds tip name to a level's objects: the card, the hand where it has one, and the
    TeachingTip on "Scripts"."""
    _, _, hand = TIPS[name]
    scripts = next(o for o in objects if o["name"] == "Scripts")
    controls = child(next(o for o in objects if o["name"] == "GameMenu"), "Controls")
    tip = {"type": "TeachingTip", "tip": name}
    if hand:
        tip.update({"card": TIP_PATH, "hand": "Tip hand", "from": "Big pivot 0",
                    "to": "Big pivot 1", "untilPlaced": True})
        objects.append(tip_hand())
        controls["children"].append(tip_card(name, **HAND_CARD))
    else:
        tip.update({"card": "GameMenu/Controls/Tip corner/Tip", "giveWay": REPLAY_SLOW})
        controls["children"].append(corner("Tip corner", "LowerCenter",
                                           [tip_card(name, **LINE_CARD)]))
    scripts["components"].append(tip)


# ---- player services: advertising, the skip button, the rate prompt, the share buttons

# Interstitials come only between levels, and never before this level is completed.
FIRST_INTERSTITIAL_LEVEL = 3
INTERSTITIAL_PERCENT = 0.5
# The house ads' application key of the free edition (the SDK's account, a scene setting).
ADS_FREE_KEY = "quillmarsh-free-house"
# The banner's height in the controls' pixels: the level number moves down by it while it shows.
BANNER_OFFSET = -95
SHARE_NETWORKS = ["Facebook", "Twitter", "Vkontakte", "Odnoklassniki", "Mail"]


def ads(banner_offset_target=None, skip=True):
    """The advertising set-up and the three kinds of ad, on an object of their own. A played-out
    rewarded video takes the player to the next level through the skip button, where there is
    one."""
    banner = {"type": "AdBanner"}
    if banner_offset_target:
        def offset(y):
            return [{"target": banner_offset_target, "component": "TKOffsetChange",
                     "op": "ChangeOffset", "arg": y}]
        banner["bannerShown"] = offset(BANNER_OFFSET)
        banner["bannerHide"] = offset(0)
    cache = [call("Ads", "AdRewardedVideo", "CacheRewardedVideo")]
    video = {"type": "AdRewardedVideo", "RewardedVideoLoaded": cache, "RewardedVideoClosed": cache}
    if skip:
        video["RewardedVideoFinished"] = [
            call("GameMenu/Controls/Upper right/Skip button", "SkipButton", "GoToNextLevel")]
    return {"name": "Ads", "components": [
        {"type": "AdsManager", "testing": True, "androidFreeKey": ADS_FREE_KEY}, banner,
        {"type": "AdInterstitial"}, video]}


def skip_button():
    """Skips the level after a rewarded video; off while the device is offline."""
    path = "GameMenu/Controls/Upper right/Skip button"
    # Wide enough for "Überspringen" at the least text size, right of the stress button.
    size = (SKIP_WIDTH, 1.0, 1)
    b = button("Skip button", (-2.65 - size[0] / 2, -0.65, 0), [call(path, "SkipButton", "skip")],
               "VideoAd", size=size)
    icon_x = -size[0] / 2 + 0.42
    x, fit = slot(size[0], icon_x, 0.6, margin=0.1)
    b["children"] = [sprite("Icon", (icon_x, 0.02, -0.03), "VideoAd", 0.6),
                     label("Skip label", (x, 0.03, -0.05), "skip", "Skip", 30, INK, fit)]
    b["components"].append({"type": "SkipButton", "icon": path + "/Icon", "button": path,
                            "offlineHint": "GameMenu/Controls/Upper right/No connection hint",
                            "OnClick": [call("Ads", "AdRewardedVideo", "ShowRevardedVideo")]})
    return b


def rate_window():
    """The rate-the-game window: rests below the screen and slides up over the level-complete
    panel's lower edge when due; in front of that panel, behind the in-game menu."""
    path = "GameMenu/Rate window"
    rest = -7.0
    shown = -2.6
    return {"name": "Rate window", "position": [0, rest, 11.2], "components": [
        {"type": "VoteManager", "cycle": 5, "canShow": True,
         "openPosition": [0, GAME_MENU[1] + shown, 0]}], "children": [
        {"name": "Panel", "position": [0, 0, 0.5],
         "components": [sliced("panel", (800, 130), PANEL_BORDER)]},
        label("Rate text", (-1.725, 0.02, 0), "rate_question", "Enjoying the game? Rate it!", 28,
              INK, 410),
        button("Thumb up button", (1.0, 0, 0), [call(path, "VoteManager", "ThumbUp")],
               "icon_thumb_up", size=(1.0, 1.0, 1), tint=[0.78, 0.95, 0.72, 1], icon_scale=0.8),
        button("Thumb down button", (2.15, 0, 0), [call(path, "VoteManager", "ThumbsDown")],
               "icon_thumb_down", size=(1.0, 1.0, 1), icon_scale=0.8),
        # The close button ends the row: a corner cross small enough to look like one would
        # be too small for a finger.
        button("Rate close button", (3.35, 0, -0.1), [call(path, "VoteManager", "CloseWindow")],
               "icon_remove", size=(1.0, 1.0, 1), icon_scale=0.6)]}


def share_row(complete):
    """The five share buttons in a row on the level-complete panel, between its words and its
    buttons."""
    for i, network in enumerate(SHARE_NETWORKS):
        name = "Share %s button" % network
        b = button(name, (-2.3 + 1.15 * i, 0.45, -0.1),
                   [call("GameMenu/Level complete/" + name, "ShareButton", "OnClick")],
                   "share_" + network.lower(), size=(1.0, 1.0, 1), icon_scale=0.9)
        b["components"].append({"type": "ShareButton", "shareType": network})
        complete["children"].append(b)
    return complete


def child(o, name):
    return next(c for c in o["children"] if c["name"] == name)


def player_services(objects, n, end):
    """Adds the advertising, the skip button (not on the last level), the rate window and the
    interstitial on leaving a completed level (from FIRST_INTERSTITIAL_LEVEL on) to a level's
    objects."""
    menu = next(o for o in objects if o["name"] == "GameMenu")
    controls = child(menu, "Controls")
    centre = child(controls, "Upper center")
    centre["components"].append({"type": "TKOffsetChange"})
    if not end:
        skip = skip_button()
        # Under the skip button, shown for a moment when it is tapped offline; clear until then.
        x, y = skip["position"][0], skip["position"][1] - 0.85
        # White words on a dark plate, as the editor's hints, so it reads on every backdrop.
        hint = label("No connection hint", (x, y, -0.05), "no_connection", "No connection", 26,
                     WHITE[:3] + [0], 280)
        hint["children"] = hint.get("children", []) + [
            {"name": "Backing", "position": [0, 0, 0.05], "active": False,
             "components": [sliced("plate", (320, 50), PLATE_BORDER)]}]
        child(controls, "Upper right")["children"] += [skip, hint]
    menu["children"].append(rate_window())
    if n >= FIRST_INTERSTITIAL_LEVEL:
        complete = child(menu, "Level complete")
        for name in ("Next button", "Home button"):
            leave = next((c for c in complete["children"] if c["name"] == name), None)
            if leave is not None:
                item = next(c for c in leave["components"] if c["type"] == "UIItem")
                item["OnClick"].insert(0, {"target": "Ads", "component": "AdInterstitial",
                                           "op": "RandomShowInterstitial",
                                           "arg": INTERSTITIAL_PERCENT})
    objects.append(ads("GameMenu/Controls/Upper center", skip=not end))
    return objects


# ---- the shared template: what every level scene holds, written once for the game's builder

def template():
    """assets/Levels/Template.json: a plain level's scene (no tip, not the last level) without
    what the builder makes from a description (the scenery, the pieces, the big pivots), with
    the edits that make the last level's and each tip's (diff_objects), the backdrops, and the
    view's figures. Made from scenes of one sample level, so it holds whatever scene() makes."""
    base = sample_level()
    plain = scene(base)
    patches = {"end": diff_objects(plain["objects"], scene(dict(base, end=True))["objects"])}
    for name in TIPS:
        patches["tip " + name] = diff_objects(plain["objects"],
                                              scene(dict(base, tip=name))["objects"])
    themes = {name: {"suffix": t["suffix"], "sky": t["sky"], "hillsFarLow": t["hills_far_low"],
                     "waterDeep": t["water_deep"], "music": MUSIC[name]}
              for name, t in sorted(backdrops.THEMES.items())}
    pieces = [p["name"] for p in base["pieces"]]
    objects = [o for o in plain["objects"] if o["name"] != "Scenery" and o["name"] not in pieces
               and not o["name"].startswith("Big pivot ")]
    return {"format": FORMAT, "themes": themes,
            "view": {"minZoom": MIN_ZOOM, "frameMargin": FRAME_MARGIN,
                     "halfView": list(HALF_VIEW_4_3), "sceneryBeyond": EXTRA},
            "lastLevel": LAST_LEVEL, "pivot": "Prefabs/BigPivot", "builtAfter": "Music",
            "objects": objects,
            "interstitial": {"from": FIRST_INTERSTITIAL_LEVEL,
                             "buttons": ["GameMenu/Level complete/Next button",
                                         "GameMenu/Level complete/Home button"],
                             "call": {"target": "Ads", "component": "AdInterstitial",
                                      "op": "RandomShowInterstitial",
                                      "arg": INTERSTITIAL_PERCENT}},
            "patches": patches}


def sample_level():
    """A level below the first interstitial's, for the template's comparisons."""
    return level(1, 1, 1, 1, [(0, 0), (4, 0)], [ground("Ground left", -12, 0, 0)])


def diff_objects(old, new, path=""):
    """The edits that turn the object list old into new: "set" object keys, "fields" of a
    component (same place, same type), "component" appended, "add" an object before a sibling
    (or last), "remove" one. Objects are found by their path of names."""
    ops = []
    old_names = [o["name"] for o in old]
    new_names = [o["name"] for o in new]
    assert len(set(old_names)) == len(old_names) and len(set(new_names)) == len(new_names), path
    for name in old_names:
        if name not in new_names:
            ops.append({"op": "remove", "path": join(path, name)})
    for i, o in enumerate(new):
        if o["name"] not in old_names:
            later = [n for n in new_names[i + 1:] if n in old_names]
            op = {"op": "add", "path": path, "object": o}
            if later:
                op["before"] = later[0]
            ops.append(op)
            continue
        ops += diff_object(old[old_names.index(o["name"])], o, join(path, o["name"]))
    return ops


def join(path, name):
    return name if not path else path + "/" + name


def diff_object(old, new, path):
    ops = []
    keys = {k: v for k, v in new.items() if k not in ("children", "components", "name")
            and old.get(k) != v}
    assert all(k in new for k in old if k not in ("children", "components")), path
    if keys:
        ops.append({"op": "set", "path": path, "keys": keys})
    oc, nc = old.get("components", []), new.get("components", [])
    assert len(nc) >= len(oc), path
    for i, (a, b) in enumerate(zip(oc, nc)):
        assert a["type"] == b["type"], path
        fields = {k: v for k, v in b.items() if a.get(k) != v}
        gone = [k for k in a if k not in b]
        if fields or gone:
            op = {"op": "fields", "path": path, "component": i, "fields": fields}
            if gone:
                op["remove"] = gone
            ops.append(op)
    for c in nc[len(oc):]:
        ops.append({"op": "component", "path": path, "component": c})
    ops += diff_objects(old.get("children", []), new.get("children", []), path)
    return ops
