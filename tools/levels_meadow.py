"""The meadow levels of the campaign (day): learning the three elements and platforms."""

from level_kit import *  # noqa: F401,F403

THEME = "meadow"


def cliffs(left_edge, right_edge, left_top=0, right_top=0, far=12):
    """Ground on both sides of one gap."""
    return [ground("Ground left", left_edge - far, left_edge, left_top),
            ground("Ground right", right_edge, right_edge + far, right_top)]


LEVELS = {
    # Rails: one rail between two big pivots spans a short gap.
    1: entry(level(1, 3, 0, 0, [(0, 0), (4, 0)], cliffs(0, 4), theme=THEME),
             [R((0, 0), (4, 0))]),
    # Props: a two-rail deck breaks without the prop from the low pivot under its middle.
    2: entry(level(2, 2, 1, 0, [(0, 0), (8, 0), (4, -3)], cliffs(0, 8),
                   finish=(13, 1), bounds=(-12, 20, -8, 8), theme=THEME),
             [R((0, 0), (4, 0)), R((4, 0), (8, 0)), Pr((4, -3), (4, 0))]),
    # Ropes: the deck's middle hangs from a high pivot.
    3: entry(level(3, 2, 0, 1, [(0, 0), (8, 0), (4, 4)], cliffs(0, 8),
                   finish=(13, 1), bounds=(-12, 20, -8, 8), theme=THEME),
             [R((0, 0), (4, 0)), R((4, 0), (8, 0)), Ro((4, 4), (4, 0))]),
    # Platforms: held high while building, the platform drops onto its ledge when the run
    # starts and closes the middle of the gap; rails must reach it from both sides.
    4: entry(level(4, 2, 0, 0, [(0, 0), (4, 0), (6, 0), (10, 0)],
                   cliffs(0, 10) + [platform("Platform", (5, 3), (1.7, 0.2)),
                                    ledge("Ledge", (5, -0.6), (1, 1))],
                   finish=(15, 1), bounds=(-12, 22, -8, 8), theme=THEME),
             [R((0, 0), (4, 0)), R((6, 0), (10, 0))]),
}
