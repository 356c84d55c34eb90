#!/usr/bin/env python3
"""Writes the consent window template (assets/Prefabs/UI/Consent.json): the question about
personalised advertising, the agree and disagree buttons and the two privacy-policy links.
A scene places it in front of its UI camera and points the PrivacyPolicy's "menuObject" at
the menu it stands in for. Run from the repository root."""

import json
import os

from level_kit import (BUTTON_BORDER, INK, P, PANEL_BORDER, PLATE_BORDER, WHITE, call,
                         click_sound, fill, sliced)

# The English words of each localisation key the window shows.
TEXTS = {
    "consent_title": "Your privacy",
    "consent_text_1": "We show ads to keep this game free.",
    "consent_text_2": "May our partners use your data to show ads that suit you?",
    "agree": "Agree",
    "disagree": "Disagree",
    "privacy_policy": "Privacy policy",
    "partners_policy": "Partners' privacy policy",
}
AGREE_TINT = [0.78, 0.95, 0.72, 1]


def label(name, pos, key, size, color=INK, fit=0):
    """Every text of the window goes through here, by its localisation key. A language missing
    the text shows the table's English (logged once); the English words here stand should the
    table lack the key altogether."""
    return {"name": name, "position": list(pos), "components": [
        dict({"type": "CanvasText", "text": TEXTS[key], "fontSize": size, "color": color},
             **({"fitWidth": fit} if fit else {})),
        {"type": "LocalizedTextField", "fieldId": key}]}


def answer_button(name, pos, op, key, size, region="button", border=BUTTON_BORDER, tint=None,
                  text_size=34, text_color=INK):
    """A clickable rectangle that calls one PrivacyPolicy handler, its words on it."""
    return {"name": name, "layer": "GUI", "position": list(pos), "components": [
        {"type": "BoxCollider3D", "size": [size[0], size[1], 1]},
        sliced(region, (size[0] * P, size[1] * P), border, tint, collider=True),
        {"type": "UIItem", "OnClick": [call(".", "PrivacyPolicy", op)]}, click_sound()],
        "children": [label(name + " label", (0, 0.02, -0.05), key, text_size, text_color,
                           round((size[0] - 0.3) * P))]}


def consent():
    window = {"name": "Window", "children": [
        # Dims whatever is behind and sits in front of it, so nothing there takes a click.
        fill("Shade", -12, 12, -7, 7, 1, [0.08, 0.1, 0.16, 0.55]),
        # Below the banner strip at the top of the screen, above the maker's name at the bottom.
        {"name": "Panel", "position": [0, -0.5, 0.5],
         "components": [sliced("panel", (980, 540), PANEL_BORDER)]},
        label("Title", (0, 1.6, 0), "consent_title", 46),
        label("Text 1", (0, 0.85, 0), "consent_text_1", 24),
        label("Text 2", (0, 0.4, 0), "consent_text_2", 24),
        answer_button("Disagree button", (-1.8, -0.7, 0), "DisagreeClick", "disagree", (3.0, 1.0)),
        answer_button("Agree button", (1.8, -0.7, 0), "AgreeClick", "agree", (3.0, 1.0),
                      tint=AGREE_TINT),
        answer_button("Privacy policy button", (-2.2, -1.95, 0), "PrivacyClick", "privacy_policy",
                      (3.6, 1.0), "plate", PLATE_BORDER, text_size=24, text_color=WHITE),
        answer_button("Partners policy button", (2.2, -1.95, 0), "PartnersClick",
                      "partners_policy", (3.6, 1.0), "plate", PLATE_BORDER, text_size=24,
                      text_color=WHITE)]}
    # Controls sit 10 units in front of the UI camera when the scene places the template at
    # the camera's position plus (0, 0, 10): a ray that starts inside a box misses it.
    return {"name": "Consent", "components": [
        {"type": "PrivacyPolicy", "privacyWindow": "Window"}], "children": [window]}


def main():
    os.makedirs("assets/Prefabs/UI", exist_ok=True)
    with open("assets/Prefabs/UI/Consent.json", "w") as f:
        json.dump(consent(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
