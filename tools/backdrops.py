"""The backdrops a level can stand in, shared by tools/make_art.py (which draws their regions)
and the level tools (which name them and fill below them in the same colours)."""

_MEADOW = {"suffix": "", "sky": [0.62, 0.84, 0.95, 1], "hills_far_low": [0.663, 0.827, 0.776, 1],
           "hills_near_low": [0.576, 0.776, 0.541, 1], "water_deep": [0.173, 0.463, 0.678, 1]}

# Until the dusk and winter regions are drawn, their levels stand in the meadow.
THEMES = {"meadow": _MEADOW, "dusk": dict(_MEADOW), "winter": dict(_MEADOW)}
