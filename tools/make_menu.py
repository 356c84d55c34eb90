#!/usr/bin/env python3
"""Writes the main menu scene (assets/Scenes/Main menu.json): six panels that slide in and
out, the level list (one button per shipped level scene, in pages), the vehicle list (one
button per vehicle template, each knowing the levels it is too heavy for), options, credits
and our other games. Run from the repository root, after tools/make_levels.py."""

import glob
import json
import os
import re

import make_levels
from backdrops import THEMES
from level_kit import (ADS_FREE_KEY, BUTTON_BORDER, INK, P, PANEL_BORDER, WHITE, call, slot,
                       click_sound, fill, fullscreen_button, music, sliced, sprite, tiled)

# Where each panel rests, as local x under "UI"; every panel shows at x 0. The moves of
# MessageController take them there and back: 15 for the main menu, 12 for the options, 16 for
# the lists.
REST = {"Main menu": 0, "Options": -12, "Levels list": 16, "Vehicles list": 16,
        "Credits": 16, "Games": 16}
PANEL_Z = 10  # in front of the camera: a ray that starts inside a box misses it
COLUMNS, ROWS = 5, 3  # level buttons per page
SHADOW = [0.08, 0.1, 0.16, 0.35]
MC = ("Scripts", "MessageController")


def label(key, english, pos, size=34, color=INK, align="MiddleCenter", fit=0):
    """Every word a player reads: a CanvasText whose text comes from assets/Languages.csv under
    key when it starts. A language missing the text shows the table's English (logged once);
    english is shown should the table lack the key altogether."""
    text = {"type": "CanvasText", "text": english, "fontSize": size, "color": color,
            "alignment": align}
    if fit:
        text["fitWidth"] = fit
    return {"name": key + " label", "position": list(pos), "components": [
        text, {"type": "LocalizedTextField", "fieldId": key}]}


def plain(name, words, pos, size=24, color=INK, align="MiddleCenter"):
    """Text that is never translated: names, licences and numbers."""
    return {"name": name, "position": list(pos), "components": [
        {"type": "CanvasText", "text": words, "fontSize": size, "color": color,
         "alignment": align}]}


def number(name, words, pos, size=36, color=INK):
    """A number the game rewrites (the level's, a vehicle's progress): a TextMesh."""
    return {"name": name, "position": list(pos),
            "components": [{"type": "TextMesh", "text": words, "size": size, "color": color}]}


def clickable(name, pos, size, on_click, tint=None, extra=()):
    """A sliced key that is its own click rectangle, sounding on every click."""
    return {"name": name, "layer": "GUI", "position": list(pos), "components": [
        {"type": "BoxCollider3D", "size": [size[0], size[1], 1]},
        sliced("button", (size[0] * P, size[1] * P), BUTTON_BORDER, tint, collider=True),
        {"type": "UIItem", "OnClick": on_click}, click_sound()] + list(extra), "children": []}


def word_button(name, pos, size, op, icon, key, english, tint=None):
    b = clickable(name, pos, size, [call(*MC, op)], tint)
    left = -size[0] / 2
    x, fit = slot(size[0], left + 0.45)
    b["children"] = [sprite("Icon", (left + 0.45, 0.03, -0.03), icon, 0.6),
                     label(key, english, (x, 0.03, -0.05), fit=fit)]
    return b


def back_button(op):
    b = clickable("Back button", (-5.2, -2.9, 0), (1.1, 1.1), [call(*MC, op)])
    b["children"] = [sprite("Icon", (-0.02, 0.05, -0.03), "icon_back", 0.95)]
    return b


def board(name, size, y=0.0):
    return {"name": name, "position": [0, y, 0.5],
            "components": [sliced("panel", (size[0] * P, size[1] * P), PANEL_BORDER)]}


def panel(name, children):
    return {"name": name, "position": [REST[name], 0, PANEL_Z], "children": children}


def main_panel():
    wide = (3.6, 1.0)
    return panel("Main menu", [
        sprite("Title", (0, 2.1, 0.2), "title", 0.85),
        plain("Title text", "Quillmarsh", (0, 1.9, 0), 64, WHITE),
        word_button("Play button", (0, 0.3, 0), (3.6, 1.2), "playMainMenuClick", "icon_play",
                    "play", "Play", [0.78, 0.95, 0.72, 1]),
        word_button("Options button", (-2.0, -1.1, 0), wide, "optionsMainMenuClick", "icon_gear",
                    "options", "Options"),
        word_button("Credits button", (2.0, -1.1, 0), wide, "creditsMainMenuClick",
                    "icon_credits", "credits", "Credits"),
        word_button("Games button", (0, -2.3, 0), (4.0, 1.0), "gamesMainMenuClick", "icon_games",
                    "more_games", "More games"),
        quit_button(),
        # Upper left, where the pause menu has its own: no other panel has a control there.
        fullscreen_button("UI/Main menu/Fullscreen button", (-5.2, 2.9, 0))])


def quit_button():
    # QuitButton hides it where the game cannot quit (a web page). It asks first.
    b = clickable("Quit button", (5.2, -2.9, 0), (1.1, 1.1),
                  [call("Scripts", "QuitQuestion", "ask")], extra=[{"type": "QuitButton"}])
    b["children"] = [sprite("Icon", (-0.02, 0.05, -0.03), "icon_quit", 0.95)]
    return b


def quit_question():
    """"Quit?" with Yes and No, in place of the main panel while it is asked (QuitQuestion);
    the back key again answers yes."""
    size = (2.2, 1.0)
    yes = clickable("Quit yes button", (-1.3, -0.55, 0), size,
                    [call("Scripts", "QuitQuestion", "yes")])
    no = clickable("Quit no button", (1.3, -0.55, 0), size, [call("Scripts", "QuitQuestion", "no")],
                   [0.78, 0.95, 0.72, 1])
    for b, key, english in ((yes, "yes", "Yes"), (no, "no", "No")):
        b["children"] = [label(key, english, (0, 0.03, -0.05), fit=round((size[0] - 0.3) * P))]
    return {"name": "Quit question", "active": False, "position": [0, 0, PANEL_Z], "children": [
        board("Board", (5.6, 3.2), 0.1),
        label("quit_question", "Quit?", (0, 0.75, 0), 48),
        yes, no]}


def switch(name, pos, icon, key, english, component, collection=None):
    """A toggle: the icon stays, a red slash lies over it while the switch is off. Its word is
    on the key, under the icon, so a tap on the word switches too."""
    path = "UI/Options/" + name
    size = (2.0, 2.1)
    b = clickable(name, pos, size, [], extra=[
        {"type": "ToggleButton", "offState": path + "/Off"},
        component])
    b["components"][-2]["OnToggle"] = [call(path, component["type"], "onToggle")]
    off = sprite("Off", (-0.02, 0.3, -0.06), "icon_off", 1.2)
    off["active"] = False
    face = sprite("Icon", (-0.02, 0.3, -0.03), icon, 1.2)
    if collection:
        face["components"][0]["collection"] = collection
    b["children"] = [face, off,
                     label(key, english, (0, -0.65, -0.05), 32, fit=round((size[0] - 0.3) * P))]
    return b


def options_panel():
    # Privacy asks the consent question again; the answer replaces the stored one, and the
    # advertising takes it from the next scene on.
    size = (4.4, 1.0)
    privacy = clickable("Privacy button", (0, -1.55, 0), size,
                        [call("Consent", "PrivacyPolicy", "AskAgain")])
    privacy["children"] = [label("privacy_settings", "Privacy", (0, 0.03, -0.05), 34,
                                 fit=round((size[0] - 0.3) * P))]
    return panel("Options", [
        board("Board", (6.0, 5.0), 0.1),
        label("options", "Options", (0, 2.0, 0), 48),
        # The speaker of the second atlas, its waves apart from the cone.
        switch("Sounds button", (-1.3, 0.4, 0), "icon_speaker", "sounds", "Sounds",
               {"type": "SoundsButton"}, "Sprites/Game2"),
        switch("Music button", (1.3, 0.4, 0), "icon_music", "music", "Music",
               {"type": "MusicButton", "musicManager": "Music"}),
        privacy,
        back_button("backOptionsClick")])


def shipped(pattern):
    """The numbers N of the files matching pattern with N in it, in order."""
    found = []
    for path in glob.glob(pattern.replace("N", "*")):
        m = re.fullmatch(re.escape(pattern).replace("N", r"(\d+)"), path)
        if m:
            found.append(int(m.group(1)))
    return sorted(found)


def level_button(n):
    # The button's own LevelButton runs on its click; the list is the controller's.
    b = clickable("Level %d button" % n, (0, 0, 0), (1.2, 1.2), [], extra=[
        {"type": "LevelButton", "output": "Scripts", "level": n,
         "lockHint": "UI/Levels list/Lock hint"}])
    b["components"][2]["OnClick"] = [call("UI/Levels list/Pages/Page %d/Level %d button"
                                          % ((n - 1) // (COLUMNS * ROWS) + 1, n),
                                          "LevelButton", "clickButton")]
    # A lock in the corner while the level is locked (LevelButton shows it).
    lock = sprite("Lock", (0.36, 0.36, -0.07), "icon_lock", 0.45)
    lock["active"] = False
    # A skip arrow in the same corner while the level was skipped, not completed.
    skipped = sprite("Skipped", (0.36, 0.36, -0.07), "icon_next", 0.4)
    skipped["active"] = False
    b["children"] = [number("Number", str(n), (0, 0.04, -0.05), 44), lock, skipped]
    return with_stars(b, n)


def lock_hint(y):
    """What a tap on a locked button says (TimedHint writes it), on the panel's board; clear
    until then."""
    return {"name": "Lock hint", "position": [0, y, 0], "components": [
        {"type": "CanvasText", "text": "", "fontSize": 30, "color": INK[:3] + [0],
         "fitWidth": round(7.8 * P)},
        {"type": "TimedHint"}]}


def with_stars(b, n):
    """The best stars of the level under its number, shown once it has been completed
    (LevelButtonStars reads them from the store)."""
    b["components"].append({"type": "LevelButtonStars", "level": n})
    b["children"].append({"name": "Stars", "position": [0, -0.37, -0.06], "active": False,
                          "children": [sprite("Star %d" % (i + 1), ((i - 1) * 0.3, 0, 0), "star",
                                              0.26) for i in range(3)]})
    return b


def levels_panel(levels):
    per_page = COLUMNS * ROWS
    pages = []
    for p in range((len(levels) + per_page - 1) // per_page):
        page = {"name": "Page %d" % (p + 1), "children": []}
        if p > 0:
            page["active"] = False
        for i, n in enumerate(levels[p * per_page:(p + 1) * per_page]):
            b = level_button(n)
            b["position"] = [(i % COLUMNS - (COLUMNS - 1) / 2) * 1.5, 1.0 - (i // COLUMNS) * 1.4, 0]
            page["children"].append(b)
        pages.append(page)
    page_paths = ["UI/Levels list/Pages/" + p["name"] for p in pages]
    # Tall enough for the lock hint under the last row.
    kids = [board("Board", (8.6, 6.1), -0.05),
            label("choose_level", "Choose a level", (0, 2.35, 0), 44),
            {"name": "Pages", "components": [{"type": "PageStrip", "pages": page_paths}],
             "children": pages},
            lock_hint(-2.7),
            back_button("backSelectLevelsClick")]
    if len(pages) > 1:
        strip = "UI/Levels list/Pages"
        # The page arrows are the same green arrow both ways, unlike the blue Back arrow in the
        # corner below them.
        for name, x, op, mirror in (("Previous page button", -5.2, "PreviousPage", -1),
                                    ("Next page button", 5.2, "NextPage", 1)):
            b = clickable(name, (x, 0.3, 0), (1.1, 1.1), [call(strip, "PageStrip", op)])
            b["children"] = [sprite("Icon", (0.02 * mirror, 0.05, -0.03), "icon_next",
                                    (0.95 * mirror, 0.95))]
            kids.append(b)
    return panel("Levels list", kids)


# The progress (highest completed level) each vehicle waits for; a fresh install counts as one.
LEVELS_PASS = {1: 1, 2: 5, 3: 12, 4: 20}


def too_heavy_levels(campaign):
    """{vehicle: the levels it is too heavy for} from the campaign's entries."""
    heavy = {}
    for n, (_scene, _solutions, too_heavy) in sorted(campaign.items()):
        for v in too_heavy:
            heavy.setdefault(v, []).append(n)
    return heavy


def vehicle_button(n, x, too_heavy=()):
    name = "Vehicle %d button" % n
    b = clickable(name, (x, 0.2, 0), (VEHICLE_BUTTON, 2.2), [call("UI/Vehicles list/" + name,
                                                        "VehicleButton", "clickButton")],
                  extra=[{"type": "VehicleButton", "output": "Scripts", "vehicle": n,
                          "levelsPass": LEVELS_PASS.get(n, 20),
                          "lockHint": "UI/Vehicles list/Lock hint", "tooHeavy": list(too_heavy)}])
    # The long ones drawn smaller, so every body fits its button.
    art_width = {3: 2.5, 4: 3.1}.get(n, 1.8)
    # VehicleButton shows the lock while the vehicle is locked, and "New" once it has just
    # been unlocked.
    lock = sprite("Lock", (1.0, 0.8, -0.07), "icon_lock", 0.45)
    lock["active"] = False
    new = {"name": "New", "position": [0, -0.72, -0.05], "active": False,
           "components": [sliced("button", (1.6 * P, 0.55 * P), BUTTON_BORDER,
                                 [0.78, 0.95, 0.72, 1])],
           "children": [label("new_vehicle", "New!", (0, 0.02, -0.02), 28, INK,
                              fit=round(1.4 * P))]}
    # Shown, in place of "New", while the list is open for a level the vehicle is too heavy for.
    heavy = {"name": "Too heavy", "position": [0, -0.72, -0.05], "active": False,
             "components": [sliced("button", (2.2 * P, 0.55 * P), BUTTON_BORDER,
                                   [0.98, 0.8, 0.72, 1])],
             "children": [label("too_heavy", "Too heavy", (0, 0.02, -0.02), 28, INK,
                                fit=round(2.0 * P))]}
    b["children"] = [sprite("Car", (0, 0.15, -0.03), "car%d_body" % n,
                            min(0.9, (VEHICLE_BUTTON - 0.4) / art_width)),
                     number("Progress", "", (0, -0.75, -0.05), 32), lock, new, heavy]
    return b


# A vehicle button's width and the step between them: four buttons and the board's rim fit the
# 12.8 units of the narrowest screen shape (4:3 shows no more than the design width).
VEHICLE_BUTTON = 2.4
VEHICLE_STEP = 2.6
DESIGN_WIDTH = 12.8


def vehicles_panel(vehicles, heavy=None):
    heavy = heavy or {}
    step = VEHICLE_STEP
    width = max(8.6, step * len(vehicles) + 1.0)
    assert width <= DESIGN_WIDTH - 0.4, "the vehicle list is wider than a 4:3 screen"
    kids = [board("Board", (width, 5.8), 0.1),
            label("choose_vehicle", "Choose a vehicle", (0, 2.35, 0), 44)]
    for i, n in enumerate(vehicles):
        kids.append(vehicle_button(n, (i - (len(vehicles) - 1) / 2) * step, heavy.get(n, ())))
    kids.append(lock_hint(-1.6))
    kids.append(back_button("backVehicleLevelsClick"))
    return panel("Vehicles list", kids)


# What the game is built on and ships with, with their licences; the tools it was made with,
# which it does not ship, by name on one line.
LIBRARIES = [("SDL2, SDL2_image, SDL2_ttf, SDL2_mixer", "zlib"), ("Box2D", "MIT"),
             ("Bullet Physics", "zlib"), ("SQLite", "Public domain"),
             ("nlohmann/json", "MIT"), ("CLI11", "BSD-3-Clause")]
FONTS = [("DejaVu Sans", "Bitstream Vera / DejaVu"),
         ("WenQuanYi Micro Hei", "Apache-2.0 / GPL-3.0 + font exc.")]
TOOLS = [("Python 3, CMake, clang-format, GoogleTest, Google Benchmark", "")]


def game_version():
    """The version, kept once in CMakeLists.txt's project(); validate --release compares."""
    with open("CMakeLists.txt", encoding="utf-8") as f:
        m = re.search(r"^project\(Quillmarsh VERSION (\S+)", f.read(), re.M)
    assert m, "CMakeLists.txt: no project(Quillmarsh VERSION ...)"
    return m.group(1)


def credits_panel():
    # Below the banner strip at the top of the screen.
    kids = [board("Board", (10.4, 5.8), -0.4),
            label("credits", "Credits", (0, 2.05, 0), 44),
            label("credits_made_by", "A game by Tarrowby", (0, 1.6, 0), 30),
            plain("credits_version", "Quillmarsh " + game_version(), (4.6, 2.05, 0), 24, INK,
                  "MiddleRight"),
            label("credits_licence", "Licence", (2.2, 1.15, 0), 26)]
    y = 1.15
    for key, english, rows in (("credits_libraries", "Libraries", LIBRARIES),
                               ("credits_fonts", "Fonts", FONTS),
                               ("credits_tools", "Tools", TOOLS)):
        kids.append(label(key, english, (-4.6, y, 0), 26, INK, "MiddleLeft"))
        y -= 0.33
        # 24 pixels: 12 CSS pixels on the smallest phone, the least that reads well there.
        for i, (name, licence) in enumerate(rows):
            kids.append(plain("%s %d" % (key, i), name, (-4.2, y, 0), 24, INK, "MiddleLeft"))
            if licence:
                kids.append(plain("%s %d licence" % (key, i), licence, (1.2, y, 0), 24, INK,
                                  "MiddleLeft"))
            y -= 0.27
        y -= 0.06
    kids.append(back_button("backCreditsClick"))
    return panel("Credits", kids)


def games_panel(services):
    kids = [board("Board", (8.6, 5.8), 0.1),
            label("games_title", "Our other games", (0, 2.35, 0), 44)]
    for i, game in enumerate(services["ourGames"]):
        name = "Game %d button" % (i + 1)
        b = clickable(name, (0, 1.2 - i * 1.1, 0), (5.0, 1.0),
                      [call("UI/Games/" + name, "GameUrlButton", "Click")],
                      extra=[{"type": "GameUrlButton", "androidBundleId": game["androidBundleId"],
                              "IOSUrl": game.get("IOSUrl", "")}])
        b["children"] = [sprite("Icon", (-2.0, 0.03, -0.03), "icon_games", 0.5),
                         plain("Name", game["name"], (0.3, 0.03, -0.05), 30)]
        kids.append(b)
    kids.append(word_button("All games button", (0, -2.05, 0), (4.0, 1.0), "", "icon_next",
                            "more_games", "More games"))
    kids[-1]["components"][2]["OnClick"] = [call("UI/Games/All games button", "OurGames", "Click")]
    kids[-1]["components"].append({"type": "OurGames"})
    kids.append(back_button("backGamesClick"))
    return panel("Games", kids)


def scenery():
    """The levels' landscape behind the panels."""
    return {"name": "Scenery", "children": [
        tiled("Hills far", (0, -1.2, 25), "hills_far", (40 * P, 160), "LowerCenter"),
        fill("Hills far fill", -20, 20, -12, -1.18, 25.5, [0.663, 0.827, 0.776, 1]),
        tiled("Hills near", (0, -2.4, 20), "hills_near", (40 * P, 128), "LowerCenter"),
        fill("Hills near fill", -20, 20, -12, -2.38, 20.5, [0.576, 0.776, 0.541, 1])] + [
        sprite("Cloud %d" % i, (x, y, 30), "cloud", s)
        for i, (x, y, s) in enumerate([(-5.5, 2.7, 0.8), (-1.5, 3.2, 0.6), (4.8, 2.5, 0.9),
                                       (8.5, 3.0, 0.7), (-9, 2.9, 0.7)])]}


def menu_ads():
    """The advertising set-up and the banner; the menu has neither interstitial nor video."""
    return {"name": "Ads", "components": [
        {"type": "AdsManager", "testing": True, "androidFreeKey": ADS_FREE_KEY},
        {"type": "AdBanner"}]}


def menu(levels, vehicles, services, heavy=None):
    panels = ["Main menu", "Options", "Levels list", "Vehicles list", "Credits", "Games"]
    paths = ["UI/" + p for p in panels]
    return {"objects": [
        # The first scene of a run: the table is read here, before any label starts.
        {"name": "Localizator", "components": [{"type": "Localizator"}]},
        {"name": "Scripts", "components": [
            {"type": "GlobalVars"},
            {"type": "MessageController", "mainMenu": "UI/Main menu", "options": "UI/Options",
             "levelsList": "UI/Levels list", "creditsList": "UI/Credits",
             "gamesList": "UI/Games", "vehiclesList": "UI/Vehicles list"},
            {"type": "MenuBackKey", "panels": paths},
            {"type": "QuitQuestion", "question": "UI/Quit question", "covered": "UI/Main menu"}]},
        {"name": "Menu camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "depth": 0, "background": THEMES["meadow"]["sky"]},
            {"type": "ToolkitCamera", "pixelsPerMeter": P},
            {"type": "UIInput"}],
         "children": [sprite("Sky", (0, 0, 45), "sky", (400, 4.7))]},
        scenery(),
        {"name": "UI", "children": [
            main_panel(), options_panel(), levels_panel(levels), vehicles_panel(vehicles, heavy),
            credits_panel(), games_panel(services), quit_question()]},
        # Lifted by whatever takes the bottom of the screen (a banner) through ChangeOffset.
        {"name": "Corner", "position": [0, 0, PANEL_Z], "components": [
            {"type": "CameraAnchor", "anchor": "LowerCenter", "offset": [0, 16]},
            {"type": "TKOffsetChange"}],
         "children": [plain("Maker", "Tarrowby", (0, 0, 0), 24, WHITE)]},
        music(),
        # Stands in for the panels until the player has answered.
        {"template": "Prefabs/UI/Consent", "position": [0, 0, PANEL_Z],
         "components": [{"type": "PrivacyPolicy", "menuObject": "UI"}]},
        menu_ads(),
    ]}


def main():
    levels = shipped("assets/Scenes/LevelN.json")
    vehicles = shipped("assets/Prefabs/Vehicles/VehicleN.json")
    with open("assets/Services.json") as f:
        services = json.load(f)
    os.makedirs("assets/Scenes", exist_ok=True)
    with open("assets/Scenes/Main menu.json", "w") as f:
        json.dump(menu(levels, vehicles, services, too_heavy_levels(make_levels.campaign())), f,
                  indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
