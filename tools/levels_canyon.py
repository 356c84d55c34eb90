"""The canyon levels of the campaign (dusk): longer spans, heights, weight."""

from level_kit import *  # noqa: F401,F403

THEME = "dusk"


def cliffs(left_edge, right_edge, left_top=0, right_top=0, far=12):
    """Ground on both sides of one gap."""
    return [ground("Ground left", left_edge - far, left_edge, left_top),
            ground("Ground right", right_edge, right_edge + far, right_top)]


def pier(name, x, top=0.0, width=1.7):
    """A platform held high while building that drops onto a stone pier in the gap, its
    surface landing level with top."""
    return [platform(name, (x, top + 3), (width, 0.2), theme=THEME),
            ledge(name + " ledge", (x, top - 0.6), (1, 1), theme=THEME)]


LEVELS = {
    # A pier: the platform lands in the middle of a long span; each half of the deck reaches
    # from its pivots to rest on a cliff and needs a prop.
    11: entry(level(11, 4, 2, 0, [(4, -3), (8, 0), (10, 0), (14, -3)],
                    cliffs(0.3, 17.7) + pier("Pier", 9),
                    spawn=(-2.5, 0.55), finish=(20.5, 1), bounds=(-12, 30, -8, 8), camera=(9, 1),
                    theme=THEME),
              [R((8, 0), (4, 0)), R((4, 0), (0, 0)), Pr((4, -3), (4, 0)),
               R((10, 0), (14, 0)), R((14, 0), (18, 0)), Pr((14, -3), (14, 0))]),
    # Suspension: a three-rail deck hangs from two high anchors, one over each cliff.
    12: entry(level(12, 3, 0, 2, [(0, 0), (12, 0), (2, 5), (10, 5)], cliffs(0, 12),
                    finish=(17, 1), bounds=(-12, 24, -8, 9), camera=(6, 1), theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0)),
               Ro((2, 5), (4, 0)), Ro((10, 5), (8, 0))]),
    # A low pier: the platform lands two units down; the ramp down to it needs a prop, the
    # ramp up from it holds when its joint bows up. The truck opens with this level (12 done)
    # and its solution is driven by it, so the level introduces it.
    13: entry(level(13, 4, 1, 0, [(0, 0), (0, -3), (6, -2), (8, -2), (14, 0)],
                    cliffs(0, 14) + pier("Pier", 7, top=-2),
                    spawn=(-4, 0.6), finish=(17.5, 1), bounds=(-12, 26, -8, 8), camera=(7, 1),
                    theme=THEME, tip="truck"),
              [Pr((0, -3), (2, 0)), R((8, -2), (11, 0)), R((2, 0), (6, -2)),
               R((0, 0), (2, 0)), R((11, 0), (14, 0))], vehicle=3),
    # Downhill: the road starts four units up; the four-rail slope down needs a prop from each
    # cliff face.
    14: entry(level(14, 4, 2, 0, [(0, 4), (0, 1), (12, 0), (12, -1)],
                    [ground("Ground left", -12, 0, 4), ground("Ground right", 12, 24, 0)],
                    spawn=(-5, 4.55), finish=(16, 1), bounds=(-12, 24, -8, 10), camera=(6, 2),
                    theme=THEME),
              [R((0, 4), (3, 3)), Pr((0, 1), (3, 3)), R((3, 3), (6, 2)), R((6, 2), (9, 1)),
               Pr((12, -1), (9, 1)), R((9, 1), (12, 0))]),
    # Three gaps in a row share a tight allowance: one rail, then a prop's span, then a rope's;
    # the long spans reach from a pivot to rest on the next rock.
    15: entry(level(15, 5, 1, 1, [(0, 0), (3, 0), (4, 0), (8, -3), (13, 0), (17, 4)],
                    [ground("Ground left", -12, 0, 0), ground("Rock 1", 3, 4, 0),
                     ground("Rock 2", 11.5, 13, 0), ground("Ground right", 20.5, 33, 0)],
                    spawn=(-2.5, 0.55), finish=(23.5, 1), bounds=(-12, 33, -8, 8), camera=(10, 1),
                    theme=THEME),
              [Ro((17, 4), (17, 0)), R((0, 0), (3, 0)), Pr((8, -3), (8, 0)), R((17, 0), (21, 0)),
               R((8, 0), (12, 0)), R((4, 0), (8, 0)), R((17, 0), (13, 0))]),
    # Weight: the truck needs the deck's both joints braced from the one low pivot.
    16: entry(level(16, 3, 2, 0, [(0, 0), (10, 0), (5, -3)], cliffs(0, 10),
                    spawn=(-6, 0.6), finish=(14, 1), bounds=(-12, 22, -8, 8), camera=(5, 1),
                    theme=THEME),
              [R((0, 0), (3, 0)), R((3, 0), (7, 0)), R((7, 0), (10, 0)),
               Pr((5, -3), (3, 0)), Pr((5, -3), (7, 0))], vehicle=3),
    # A cantilever: every pivot is on the near cliff; a rope from the high one holds the
    # deck's joint and the tip rests on the far cliff. A prop from the shelf is not enough.
    17: entry(level(17, 2, 1, 1, [(0, 0), (1, -2), (0, 4)],
                    [ground("Ground left", -12, 0, 0), ground("Shelf", 0, 1, -2),
                     ground("Ground right", 8, 20, 0)],
                    finish=(12, 1), bounds=(-12, 20, -8, 8), camera=(3, 1), theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (8, 0)), Ro((0, 4), (4, 0))]),
    # A pier and ropes: the platform lands in the middle of a long gap; each half of the deck
    # reaches from the pier to rest on a cliff and hangs from a high anchor over it.
    18: entry(level(18, 4, 0, 2, [(8, 0), (10, 0), (2, 5), (16, 5)],
                    cliffs(0.3, 17.7) + pier("Pier", 9),
                    spawn=(-2.5, 0.55), finish=(20.5, 1), bounds=(-12, 30, -8, 9), camera=(9, 1),
                    theme=THEME),
              [R((8, 0), (4, 0)), Ro((2, 5), (4, 0)), R((4, 0), (0, 0)),
               R((10, 0), (14, 0)), Ro((16, 5), (14, 0)), R((14, 0), (18, 0))]),
    # Props and ropes on one span: a prop under the middle joint, a rope from the near cliff's
    # anchor at the joint before it, and a rope to spare.
    19: entry(level(19, 4, 1, 2, [(0, 0), (16, 0), (8, -3), (2, 5), (14, 5)], cliffs(0, 16),
                    spawn=(-3, 0.55), finish=(19.5, 1), bounds=(-12, 28, -8, 9), camera=(8, 1),
                    theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0)), R((12, 0), (16, 0)),
               Pr((8, -3), (8, 0)), Ro((2, 5), (4, 0))]),
    # The finale for the truck: a five-rail span braced from both cliff faces and from a rock.
    20: entry(level(20, 5, 4, 0, [(0, 0), (16, 0), (0, -2), (16, -2), (8, -2)],
                    cliffs(0, 16) + [ground("Rock", 7.5, 8.5, -2)],
                    spawn=(-3, 0.6), finish=(19.5, 1), bounds=(-12, 28, -8, 8), camera=(8, 1),
                    theme=THEME),
              [Pr((0, -2), (3, 0)), R((3, 0), (0, 0)), R((3, 0), (6, 0)), R((6, 0), (10, 0)),
               R((10, 0), (13, 0)), R((13, 0), (16, 0)), Pr((8, -2), (6, 0)), Pr((8, -2), (10, 0)),
               Pr((16, -2), (13, 0))], vehicle=3),
}
