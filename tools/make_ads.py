#!/usr/bin/env python3
"""Writes the house ads' templates (assets/Prefabs/Ads/*.json), which the local advertising SDK
places far from every scene under a camera of their own: the banner strip at the top of the
screen, the full-screen interstitial and the rewarded video. Each advertises the Pro edition.
The SDK finds "Panel/Ad close button" and "Panel/Countdown" by these names. Run from the
repository root."""

import json
import os

from level_kit import (BUTTON_BORDER, INK, PANEL_BORDER, PLATE_BORDER, WHITE,
                       fill, sliced, sprite, text)

# In front of the level and its controls (depths 0 and 1), behind the performance overlay (100);
# a full-screen ad over the banner.
BANNER_DEPTH = 50
FULL_SCREEN_DEPTH = 60
GOLD = [1.0, 0.8, 0.2, 1]


def camera(holds_pointer):
    depth = FULL_SCREEN_DEPTH if holds_pointer else BANNER_DEPTH
    c = [{"type": "Camera", "depth": depth, "clearBackground": False, "fitWidth": 12.8}]
    if holds_pointer:
        # The SDK sets this input to hold the pointer while the ad shows.
        c.append({"type": "UIInput"})
    return {"name": "Camera", "position": [0, 0, -10], "components": c}


def banner():
    # 2.5 units wide: between the element buttons and the skip button at every landscape width;
    # a unit tall, as it can be tapped: 48 CSS pixels on the smallest phone.
    strip = {"name": "Strip", "position": [0, -0.55, 0],
             "components": [sliced("plate", (250, 100), PLATE_BORDER, [0.2, 0.3, 0.42, 1])],
             "children": [
                 text("Text", (0, 0.17, -0.05), "Quillmarsh Pro", 26, WHITE),
                 text("Ad label", (-0.75, -0.2, -0.05), "AD", 24, GOLD),
                 text("Text 2", (0.2, -0.2, -0.05), "no ads", 24, WHITE)]}
    return {"name": "House banner", "children": [
        camera(False),
        {"name": "Anchor", "components": [
            {"type": "CameraAnchor", "anchor": "UpperCenter", "anchorCamera": "Camera"}],
         "children": [strip]}]}


def close_button():
    return {"name": "Ad close button", "layer": "GUI", "position": [3.9, 2.35, -0.1],
            "components": [
                {"type": "BoxCollider3D", "size": [1.0, 1.0, 1]},
                sliced("button", (100, 100), BUTTON_BORDER, collider=True),
                {"type": "UIItem"}],
            "children": [sprite("Icon", (0, 0, -0.03), "icon_remove", 0.6)]}


def full_screen(name, lines):
    panel = {"name": "Panel", "children": [
        {"name": "Background", "position": [0, 0, 0.5],
         "components": [sliced("panel", (900, 580), PANEL_BORDER)]},
        text("Ad label", (-3.9, 2.45, 0), "AD", 24, INK),
        sprite("Title sign", (0, 1.1, 0.2), "title", 0.8),
        text("Title", (0, 1.0, 0), "Quillmarsh Pro", 56, WHITE),
        close_button()] + lines}
    return {"name": name, "children": [
        camera(True),
        # Covers the whole screen, so the game shows through nowhere.
        fill("Shade", -40, 40, -30, 30, 1, [0.08, 0.1, 0.16, 0.85]),
        panel]}


def interstitial():
    return full_screen("House interstitial", [
        text("Text", (0, -0.6, 0), "Every level, no ads.", 34, INK),
        text("Text 2", (0, -1.3, 0), "Find it in the store.", 28, INK)])


def rewarded_video():
    return full_screen("House rewarded video", [
        text("Text", (0, -0.5, 0), "Watch to the end to skip the level", 30, INK),
        text("Countdown", (0, -1.5, 0), "5", 64, INK)])


def main():
    os.makedirs("assets/Prefabs/Ads", exist_ok=True)
    for name, make in (("Banner", banner), ("Interstitial", interstitial),
                       ("RewardedVideo", rewarded_video)):
        with open("assets/Prefabs/Ads/%s.json" % name, "w") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
