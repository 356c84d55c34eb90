"""The winter levels of the campaign (snow): combinations, tight allowances, heavy vehicles."""

from level_kit import *  # noqa: F401,F403

THEME = "winter"


def cliffs(left_edge, right_edge, left_top=0, right_top=0, far=12):
    """Ground on both sides of one gap."""
    return [ground("Ground left", left_edge - far, left_edge, left_top),
            ground("Ground right", right_edge, right_edge + far, right_top)]


def drop(name, x, held, top=0):
    """A platform held at height held while building that lands with its top at top, x its
    middle, closing two units of the gap between pivots at x - 1 and x + 1."""
    return [platform(name, (x, held), (1.7, 0.2), theme=THEME),
            ledge(name + " ledge", (x, top - 0.6), (1, 1), theme=THEME)]


LEVELS = {
    # Ten units and no pivot inside: three rails cannot hold alone, one prop from the cliff face
    # stiffens them; the truck needs a prop from each face.
    21: entry(level(21, 3, 2, 0, [(0, 0), (0, -3), (10, -3), (10, 0)], cliffs(0, 10),
                    finish=(15, 1), bounds=(-12, 22, -8, 8), theme=THEME),
              [R((0, 0), (4, -1)), R((4, -1), (6, -1)), R((6, -1), (10, 0)), Pr((0, -3), (4, -1))],
              second=[R((0, 0), (4, 0)), R((4, 0), (6, -1)), R((6, -1), (10, 0)),
                      Pr((0, -3), (4, 0)), Pr((10, -3), (6, -1))],
              too_heavy=(4,)),
    # Two platforms drop into place, the nearer first; ten units on from the nearer one and a
    # step up, the bus needs the deck sagged under one rope, or kept straight under two.
    22: entry(level(22, 4, 0, 2, [(0, 0), (2, 0), (4, 0), (9, 4), (14, 1)],
                    [ground("Ground left", -12, 0, 0), ground("Ground right", 16, 28, 1)]
                    + drop("Platform near", 3, 3) + drop("Platform far", 15, 5, 1),
                    spawn=(-5, 0.6), finish=(20, 2), bounds=(-11, 26, -8, 8), theme=THEME),
              [R((0, 0), (2, 0)), R((4, 0), (8, -1)), R((8, -1), (11, -1)), R((11, -1), (14, 1)),
               Ro((9, 4), (8, -1))],
              vehicle=4,
              second=[R((0, 0), (2, 0)), R((4, 0), (8, 0)), R((8, 0), (11, 0)), R((11, 0), (14, 1)),
                      Ro((9, 4), (8, 0)), Ro((9, 4), (11, 0))],
              too_heavy=(3,)),
    # Ten units up onto a ridge, then a ramp down: three rails cannot climb alone; one rope from
    # above or one prop from below holds them.
    23: entry(level(23, 4, 1, 1, [(0, 0), (4, -3), (7, 6), (10, 2), (12, 2), (16, 0)],
                    [ground("Ground left", -12, 0, 0), ground("Ridge", 10, 12, 2),
                     ground("Ground right", 16, 36, 0)],
                    # The flag far on, so the rope's anchor is clear of the level number.
                    spawn=(-5, 0.55), finish=(25, 1), bounds=(-11, 31, -8, 9), theme=THEME),
              [R((0, 0), (4, 1)), R((4, 1), (6, 2)), R((6, 2), (10, 2)), R((12, 2), (16, 0)),
               Ro((7, 6), (4, 1))],
              second=[R((0, 0), (3, 0)), R((3, 0), (6, 0)), R((6, 0), (10, 2)),
                      R((12, 2), (16, 0)), Pr((4, -3), (3, 0))]),
    # The truck on a hung deck: one rope near the cliff and an arch beyond it, or two ropes
    # under a straight deck, from four high anchors to choose from.
    24: entry(level(24, 3, 0, 2, [(0, 0), (0, 4), (4, 5), (8, 5), (12, 4), (12, 0)], cliffs(0, 12),
                    spawn=(-5, 0.6), finish=(16, 1), bounds=(-11, 22, -8, 8), theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (8, 2)), R((8, 2), (12, 0)), Ro((0, 4), (4, 0))],
              vehicle=3,
              second=[R((0, 0), (4, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0)),
                      Ro((0, 4), (4, 0)), Ro((8, 5), (8, 0))],
              car_bridge=[R((0, 0), (4, 0)), R((4, 0), (8, -1)), R((8, -1), (12, 0)),
                          Ro((0, 4), (4, 0))]),
    # A long span over pivots high and low: two props and an arch in the middle span, or a
    # straight deck with the rope from the high pivot.
    25: entry(level(25, 4, 3, 1, [(0, 0), (4, -3), (8, 3), (12, -3), (16, 0)], cliffs(0, 16),
                    spawn=(-3.5, 0.55), finish=(19, 1), bounds=(-10, 26, -8, 9), theme=THEME),
              [Pr((4, -3), (4, 0)), Pr((12, -3), (12, 0)), R((0, 0), (4, 0)), R((4, 0), (8, 1)),
               R((8, 1), (12, 0)), R((12, 0), (16, 0))],
              second=[Pr((4, -3), (4, 0)), Pr((12, -3), (12, 0)), R((0, 0), (4, 0)),
                      R((4, 0), (8, 0)), R((8, 0), (12, 0)), R((12, 0), (16, 0)),
                      Ro((8, 3), (8, 0))]),
    # Three spans, each at its own height: down a step, up a ramp on a prop, then nine units
    # down to the far cliff, too long for two rails: three, braced from under the rock.
    26: entry(level(26, 6, 2, 1, [(0, 1), (3, 0), (4, 0), (7, -2), (10, 2), (11, 2), (11, -2),
                                  (15, 5), (20, 0)],
                    [ground("Ground left", -12, 0, 1), ground("Rock low", 3, 4, 0),
                     ground("Rock high", 10, 11, 2), ground("Ground right", 20, 32, 0)],
                    spawn=(-4, 1.55), finish=(22.5, 1), bounds=(-10, 29, -8, 9), theme=THEME),
              [R((0, 1), (3, 0)), Pr((7, -2), (6, 0)), R((6, 0), (4, 0)), R((6, 0), (10, 2)),
               R((11, 2), (14, 1)), R((14, 1), (17, 0)), R((17, 0), (20, 0)),
               Pr((11, -2), (14, 1))],
              second=[R((0, 1), (3, 0)), Pr((7, -2), (6, 0)), R((6, 0), (4, 0)),
                      R((6, 0), (10, 2)), R((11, 2), (14, 1)), R((14, 1), (17, 0)),
                      R((17, 0), (20, 0)), Pr((11, -2), (14, 1)), Ro((15, 5), (17, 0))],
              too_heavy=(4,)),
    # Fourteen units: a prop from the near cliff's face holds one end of a sagging deck, a rope
    # from the far side the other; neither alone does. A truss under the near end is the other
    # way.
    27: entry(level(27, 4, 3, 1, [(0, 0), (0, -2), (10, 5), (14, 0)], cliffs(0, 14),
                    spawn=(-5, 0.55), finish=(18, 1), bounds=(-11, 24, -8, 8), theme=THEME),
              [R((0, 0), (4, -1)), R((4, -1), (7, -2)), R((7, -2), (10, -1)), R((10, -1), (14, 0)),
               Pr((0, -2), (4, -1)), Ro((10, 5), (10, -1))],
              second=[R((0, 0), (4, -1)), R((4, -1), (7, 0)), R((7, 0), (10, 0)),
                      R((10, 0), (14, 0)), Pr((0, -2), (3, -2)), Pr((3, -2), (4, -1)),
                      Pr((3, -2), (7, 0)), Ro((10, 5), (10, 0))],
              too_heavy=(3, 4)),
    # The bus is long enough to weigh on two spans at once: a prop under each joint, or the two
    # props crossed, each joint held from the far pivot.
    28: entry(level(28, 3, 3, 0, [(0, 0), (4, -3), (8, -3), (12, 0)], cliffs(0, 12),
                    spawn=(-5, 0.6), finish=(16.5, 1), bounds=(-11, 22, -8, 8), theme=THEME),
              [Pr((4, -3), (4, 0)), Pr((8, -3), (8, 0)),
               R((4, 0), (0, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0))],
              vehicle=4,
              second=[R((0, 0), (4, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0)),
                      Pr((4, -3), (8, 0)), Pr((8, -3), (4, 0))]),
    # Everything at once for the bus: a ten-unit near span (three rails, a mechanism until one
    # prop from the pivot below stiffens it), the platform, and an arch beyond it; or two props
    # under the near span and the far span hung from the high anchor. Two-rail arches side by
    # side carried the bus over the old six-unit near span, so it grew past two rails' reach.
    29: entry(level(29, 6, 2, 1, [(0, 0), (5, -3), (10, 0), (12, 0), (15, 5), (18, 0)],
                    cliffs(0, 18) + drop("Platform", 11, 4),
                    spawn=(-5, 0.55), finish=(21.5, 1), bounds=(-11, 27, -8, 9), theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (7, 0)), R((10, 0), (7, 0)), Pr((5, -3), (4, 0)),
               R((12, 0), (16, 1)), R((16, 1), (18, 0))],
              vehicle=4,
              second=[R((0, 0), (3, 0)), R((3, 0), (7, 0)), R((10, 0), (7, 0)),
                      Pr((5, -3), (3, 0)), Pr((5, -3), (7, 0)), R((12, 0), (15, 0)),
                      R((15, 0), (18, 0)), Ro((15, 5), (15, 0))],
              car_bridge=[R((0, 0), (3, 0)), R((3, 0), (7, 0)), R((10, 0), (7, 0)),
                          Pr((5, -3), (3, 0)), R((12, 0), (16, 1)), R((16, 1), (18, 0))]),
    # The finale: the truck over the longest span on a platform: an arch to it and a rope
    # beyond, or a prop under a straight deck; the car crosses on two arches, the truck does not.
    30: entry(level(30, 4, 1, 1, [(0, 0), (3, -3), (6, 0), (8, 0), (16, 4), (16, 0)],
                    cliffs(0, 16) + drop("Platform", 7, 4),
                    spawn=(-3.5, 0.6), finish=(19, 1), bounds=(-10, 26, -8, 9), theme=THEME),
              [R((0, 0), (3, 1)), R((3, 1), (6, 0)), R((8, 0), (12, 0)), R((12, 0), (16, 0)),
               Ro((16, 4), (12, 0))],
              vehicle=3,
              second=[Pr((3, -3), (3, 0)), R((0, 0), (3, 0)), R((3, 0), (6, 0)), R((8, 0), (12, 0)),
                      R((12, 0), (16, 0)), Ro((16, 4), (12, 0))],
              car_bridge=[R((0, 0), (3, -1)), R((3, -1), (6, 0)), R((8, 0), (12, 1)),
                          R((12, 1), (16, 0))]),
}
