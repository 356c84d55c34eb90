"""The meadow levels of the campaign (day): learning the three elements and platforms."""

from level_kit import *  # noqa: F401,F403

THEME = "meadow"


def cliffs(left_edge, right_edge, left_top=0, right_top=0, far=12):
    """Ground on both sides of one gap."""
    return [ground("Ground left", left_edge - far, left_edge, left_top),
            ground("Ground right", right_edge, right_edge + far, right_top)]


LEVELS = {
    # Rails: one rail between two big pivots spans a short gap.
    1: entry(level(1, 3, 0, 0, [(0, 0), (4, 0)], cliffs(0, 4), theme=THEME, tip="drag"),
             [R((0, 0), (4, 0))]),
    # Props: a two-rail deck breaks without the prop from the low pivot under its middle.
    2: entry(level(2, 2, 1, 0, [(0, 0), (8, 0), (4, -3)], cliffs(0, 8),
                   finish=(13, 1), bounds=(-12, 20, -8, 8), theme=THEME, tip="prop"),
             [R((0, 0), (4, 0)), R((4, 0), (8, 0)), Pr((4, -3), (4, 0))]),
    # Ropes: the deck's middle hangs from a high pivot on the near cliff.
    3: entry(level(3, 2, 0, 1, [(0, 0), (8, 0), (0, 4)], cliffs(0, 8),
                   finish=(13, 1), bounds=(-12, 20, -8, 8), theme=THEME, tip="rope"),
             [R((0, 0), (4, 0)), Ro((0, 4), (4, 0)), R((4, 0), (8, 0))]),
    # Platforms: held high while building, the platform drops onto its ledge when the run
    # starts and closes the middle of the gap; rails must reach it from both sides.
    4: entry(level(4, 3, 0, 0, [(0, 0), (4, 0), (6, 0), (10, 0)],
                   cliffs(0, 10) + [platform("Platform", (5, 3), (1.7, 0.2)),
                                    ledge("Ledge", (5, -0.6), (1, 1))],
                   finish=(15, 1), bounds=(-12, 22, -8, 8), theme=THEME, tip="platform"),
             [R((0, 0), (4, 0)), R((6, 0), (10, 0))],
             # A third rail over the platform: the heavy vehicles' bridge.
             second=[R((0, 0), (4, 0)), R((4, 0), (6, 0)), R((6, 0), (10, 0))]),
    # Two braces: a deck of four rails is two joints short of rigid, so one prop from the low
    # pivot is not enough; two make triangles of it, three carry the heavy vehicles.
    5: entry(level(5, 5, 4, 0, [(0, 0), (16, 0), (8, -4)], cliffs(0, 16),
                   spawn=(-4, 0.55), finish=(20, 1), bounds=(-12, 28, -8, 8), theme=THEME),
             # Drawn with a middle rail last: tests undo it for a bridge that breaks and drops
             # the car into the water.
             [R((0, 0), (4, 0)), R((4, 0), (8, 0)), Pr((8, -4), (12, 0)), R((12, 0), (16, 0)),
              Pr((8, -4), (4, 0)), R((8, 0), (12, 0))],
             second=[R((0, 0), (4, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0)),
                     R((12, 0), (16, 0)), Pr((8, -4), (4, 0)), Pr((8, -4), (12, 0)),
                     Pr((8, -4), (8, 0))]),
    # A ramp: the far side stands three units higher. A deck climbing straight folds on one
    # prop; bent at its joints (a kink over the top) it holds with one, while a deck that dips
    # first needs a prop from each low pivot.
    6: entry(level(6, 4, 3, 0, [(0, 0), (9, 3), (3, -2), (6, -1)], cliffs(0, 9, 0, 3),
                   spawn=(-4, 0.55), finish=(14, 4), bounds=(-12, 22, -8, 8), theme=THEME),
             [R((0, 0), (3, 2)), R((3, 2), (6, 2)), R((6, 2), (9, 3)), Pr((6, -1), (6, 2))],
             second=[Pr((3, -2), (2, -1)), Pr((6, -1), (6, 1)),
                     R((0, 0), (2, -1)), R((2, -1), (6, 1)), R((6, 1), (9, 3))]),
    # Two gaps with a low rock between them: each deck is pinned on its cliff and rests on the
    # rock, so its middle joint needs a prop in the first gap and a rope in the second.
    7: entry(level(7, 6, 1, 1, [(0, 0), (14, 0), (3, -3), (11, 4)],
                   [ground("Ground left", -12, 0, 0), ground("Rock", 6, 8, -0.3),
                    ground("Ground right", 14, 26, 0)],
                   spawn=(-4, 0.55), finish=(18, 1), bounds=(-12, 26, -8, 8), theme=THEME),
             [Ro((11, 4), (11, 0)), Pr((3, -3), (3, 0)), R((3, 0), (6, 0)), R((0, 0), (3, 0)),
              R((11, 0), (8, 0)), R((14, 0), (11, 0))],
             # The first gap on a triangle of a rail and a prop: strong enough for the truck.
             second=[Ro((11, 4), (11, 0)), R((3, -3), (3, 0)), R((3, 0), (6, 0)),
                     R((0, 0), (3, 0)), R((11, 0), (8, 0)), R((14, 0), (11, 0)),
                     Pr((3, -3), (6, 0))]),
    # Stays: high anchors on both cliffs; a level deck of three rails needs a rope from each,
    # a deck kinked up at its far joint hangs from one.
    8: entry(level(8, 5, 0, 3, [(0, 0), (12, 0), (0, 4), (12, 4)], cliffs(0, 12),
                   spawn=(-4, 0.55), finish=(16, 1), bounds=(-12, 24, -8, 8), theme=THEME),
             [R((0, 0), (4, 0)), R((4, 0), (8, 1)), R((8, 1), (12, 0)), Ro((0, 4), (4, 0))],
             second=[Ro((0, 4), (4, 0)), Ro((12, 4), (8, 0)),
                     R((0, 0), (4, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0))]),
    # A dip: down, across and up again; a deck hung low holds in tension on one side, and
    # the prop from the pivot below keeps the other side from folding; a level deck needs a
    # second prop.
    9: entry(level(9, 4, 2, 0, [(0, 0), (10, 0), (3, -4)], cliffs(0, 10),
                   spawn=(-4, 0.55), finish=(14, 1), bounds=(-12, 22, -8, 8), theme=THEME),
             [Pr((3, -4), (3, -1)), R((0, 0), (3, -1)), R((3, -1), (7, -1)), R((7, -1), (10, 0))],
             second=[R((0, 0), (4, 0)), R((4, 0), (7, 0)), R((7, 0), (10, 0)), Pr((3, -4), (4, 0)),
                     Pr((3, -4), (7, 0))]),
    # A hanging chain: a long deck with pivots on its cliff faces only. Hung low, the deck
    # holds as a chain once one knee brace keeps its entry from folding; a level deck needs a
    # whole truss under it.
    10: entry(level(10, 5, 5, 0, [(0, 0), (16, 0), (0, -3), (16, -3)], cliffs(0, 16),
                    spawn=(-3, 0.55), finish=(19, 1), bounds=(-12, 28, -8, 8), theme=THEME),
              [R((0, 0), (4, -1)), R((4, -1), (8, -2)), R((8, -2), (12, -2)), R((12, -2), (16, 0)),
               Pr((0, -3), (4, -1))],
              second=[Pr((0, -3), (4, 0)), Pr((16, -3), (12, 0)), Pr((4, 0), (8, -3)),
                      Pr((12, 0), (8, -3)), Pr((8, -3), (8, 0)),
                      R((4, 0), (0, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0)),
                      R((12, 0), (16, 0))]),
}
