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
    11: entry(level(11, 5, 2, 0, [(4, -3), (8, 0), (10, 0), (14, -3)],
                    cliffs(0.3, 17.7) + pier("Pier", 9),
                    spawn=(-2.5, 0.55), finish=(20.5, 1), bounds=(-12, 30, -8, 8), camera=(9, 1),
                    theme=THEME),
              [R((8, 0), (4, 0)), R((4, 0), (0, 0)), Pr((4, -3), (4, 0)),
               R((10, 0), (14, 0)), R((14, 0), (18, 0)), Pr((14, -3), (14, 0))],
              second=[R((8, 0), (4, 0)), R((4, 0), (0, 0)), Pr((4, -3), (4, 0)),
                      R((10, 0), (14, 0)), R((14, 0), (18, 0)), R((14, -3), (14, 0))]),
    # A climb hung from above: the far cliff stands three units higher, and the deck climbs
    # to it hanging from anchors high over both cliffs (the ramp meets the stays). A prop from
    # the low pivot can take one rope's place.
    12: entry(level(12, 3, 1, 2, [(0, 0), (12, 3), (2, 6), (10, 7), (10, -1)], cliffs(0, 12, 0, 3),
                    finish=(17, 4), bounds=(-12, 24, -8, 10), camera=(6, 2), theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (8, 1)), R((8, 1), (12, 3)),
               Ro((2, 6), (4, 0)), Ro((10, 7), (8, 1))],
              second=[R((0, 0), (4, 0)), R((4, 0), (8, 1)), R((8, 1), (12, 3)),
                      Ro((2, 6), (4, 0)), Pr((10, -1), (8, 1))]),
    # A low pier: the platform lands two units down. The truck opens with this level (12
    # done) and is driven on it, so the level introduces it. The ramp down to the pier is three
    # rails between pins, a mechanism: a rail standing on the low pivot by the pier under its
    # second joint, with the first joint bent up, carries the truck; with the first joint
    # straight it holds the car only. Or brace both joints and post the pier.
    13: entry(level(13, 7, 0, 0, [(0, 0), (0, -3), (9, -2), (11, -2), (15, 0), (9, -4)],
                    cliffs(0, 15) + pier("Pier", 10, top=-2),
                    spawn=(-4, 0.6), finish=(19, 1), bounds=(-12, 27, -8, 8), camera=(7.5, 1),
                    theme=THEME, tip="truck"),
              [R((0, 0), (2, 0)), R((2, 0), (6, -1)), R((6, -1), (9, -2)), R((11, -2), (15, 0)),
               R((9, -4), (6, -1))], vehicle=3,
              second=[R((0, 0), (3, 0)), R((3, 0), (6, -1)), R((6, -1), (9, -2)),
                      R((11, -2), (15, 0)), R((0, -3), (3, 0)), R((9, -4), (6, -1)),
                      R((9, -4), (9, -2))],
              # The ramp's first joint below the line: it holds the car, not the truck.
              car_bridge=[R((0, 0), (3, -1)), R((3, -1), (6, -1)), R((6, -1), (9, -2)),
                          R((15, 0), (11, -2)), R((9, -4), (6, -1))]),
    # Downhill: the road starts four units up and runs down a long slope over a wide gap; the
    # crest at the top must not throw the car. Four rails between two pins are a mechanism:
    # a prop from each cliff face and a bend in the middle make it hold. Its joints give way
    # under the truck and the bus.
    14: entry(level(14, 5, 2, 0, [(0, 4), (16, 0), (2, 0), (14, -3)],
                    [ground("Ground left", -12, 0, 4), ground("Ground right", 16, 28, 0)],
                    spawn=(-5, 4.55), finish=(20, 1), bounds=(-12, 28, -8, 10), camera=(8, 2),
                    theme=THEME),
              [R((0, 4), (4, 3)), R((4, 3), (8, 1)), R((8, 1), (12, 1)), R((12, 1), (16, 0)),
               Pr((2, 0), (4, 3)), Pr((14, -3), (12, 1))],
              second=[R((0, 4), (4, 3)), R((4, 3), (8, 2)), R((8, 2), (12, 0)),
                      R((12, 0), (16, 0)), Pr((2, 0), (4, 3)), Pr((14, -3), (12, 0))],
              too_heavy=(3, 4)),
    # Three gaps in a row share a tight allowance: one rail, then a prop's span, then a rope's;
    # the long spans reach from a pivot to rest on the next rock.
    15: entry(level(15, 5, 2, 1, [(0, 0), (3, 0), (4, 0), (8, -3), (13, 0), (17, 4), (18, -3)],
                    [ground("Ground left", -12, 0, 0), ground("Rock 1", 3, 4, 0),
                     ground("Rock 2", 11.5, 13, 0), ground("Ground right", 20.5, 33, 0)],
                    spawn=(-2.5, 0.55), finish=(23.5, 1), bounds=(-12, 33, -8, 8), camera=(10, 1),
                    theme=THEME),
              [Ro((17, 4), (17, 0)), R((0, 0), (3, 0)), Pr((8, -3), (8, 0)), R((17, 0), (21, 0)),
               R((8, 0), (12, 0)), R((4, 0), (8, 0)), R((17, 0), (13, 0))],
              second=[Pr((18, -3), (17, 0)), R((0, 0), (3, 0)), Pr((8, -3), (8, 0)),
                      R((17, 0), (21, 0)), R((8, 0), (12, 0)), R((4, 0), (8, 0)),
                      R((17, 0), (13, 0))]),
    # Down to the support: the only low pivot lies too deep for a prop to reach the road's
    # height, so the deck dips two units to where a prop from it reaches (the dip meets the
    # props). Props on both joints and a brace from a placed end carry the heavy vehicles.
    16: entry(level(16, 3, 4, 0, [(0, 0), (12, 0), (6, -6)], cliffs(0, 12),
                    spawn=(-4, 0.6), finish=(16, 1), bounds=(-12, 24, -8, 8), camera=(6, 1),
                    theme=THEME),
              [R((0, 0), (4, -2)), R((4, -2), (8, -2)), R((8, -2), (12, 0)),
               Pr((6, -6), (4, -2))],
              second=[R((0, 0), (4, -2)), R((4, -2), (8, -2)), R((8, -2), (12, 0)),
                      Pr((6, -6), (4, -2)), Pr((6, -6), (8, -2)), Pr((6, -6), (10, -3)),
                      Pr((10, -3), (8, -2))]),
    # A cantilever: every pivot is on the near cliff, the deck's tip rests on the far one, and
    # the only support starts on a shelf below the edge: a straight deck is too high for it to
    # help, the deck bent down to meet it holds.
    17: entry(level(17, 3, 1, 0, [(0, 0), (1, -2)],
                    [ground("Ground left", -12, 0, 0), ground("Shelf", 0, 1, -2),
                     ground("Ground right", 8, 20, 0)],
                    finish=(12, 1), bounds=(-12, 20, -8, 8), camera=(3, 1), theme=THEME),
              [R((0, 0), (4, -1)), R((4, -1), (8, 0)), Pr((1, -2), (4, -1))],
              second=[R((0, 0), (4, -1)), R((4, -1), (8, 0)), R((1, -2), (4, -1))],
              too_heavy=(3, 4)),
    # A pier and ropes: the platform lands in the middle of a long gap; each half of the deck
    # reaches from the pier to rest on a cliff and hangs from a high anchor over it.
    18: entry(level(18, 5, 0, 2, [(8, 0), (10, 0), (2, 5), (16, 5), (6, 5)],
                    cliffs(0.3, 17.7) + pier("Pier", 9),
                    spawn=(-2.5, 0.55), finish=(20.5, 1), bounds=(-12, 30, -8, 9), camera=(9, 1),
                    theme=THEME),
              [R((8, 0), (4, 0)), Ro((2, 5), (4, 0)), R((4, 0), (0, 0)),
               R((10, 0), (14, 0)), Ro((16, 5), (14, 0)), R((14, 0), (18, 0))],
              second=[R((8, 0), (4, 0)), Ro((6, 5), (4, 0)), R((4, 0), (0, 0)),
                      R((10, 0), (14, 0)), Ro((16, 5), (14, 0)), R((14, 0), (18, 0))]),
    # Props and ropes on one long span: a prop from a deep pivot under the middle joint and a
    # rope from the near cliff's anchor at the joint before it; or, with the deck bent down
    # at the middle, a rope from each cliff's anchor (which also carries the truck and the
    # bus). A deck hung down to the deep pivot does not hold.
    19: entry(level(19, 4, 1, 2, [(0, 0), (16, 0), (8, -4), (2, 3), (14, 3)], cliffs(0, 16),
                    spawn=(-3, 0.55), finish=(19.5, 1), bounds=(-12, 28, -8, 9), camera=(8, 1),
                    theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (8, 0)), R((8, 0), (12, 0)), R((12, 0), (16, 0)),
               Pr((8, -4), (8, 0)), Ro((2, 3), (4, 0))],
              second=[R((0, 0), (4, 0)), R((4, 0), (8, -1)), R((8, -1), (12, 0)),
                      R((12, 0), (16, 0)), Ro((2, 3), (4, 0)), Ro((14, 3), (12, 0))]),
    # The finale for the truck: a four-rail span over a deep rock. A deck hung down to the
    # rock's pivot holds the car and breaks under the truck; two rails standing on the rock
    # under a deck bent at the middle carry it, and so do two props.
    20: entry(level(20, 6, 2, 0, [(0, 0), (16, 0), (8, -4)],
                    cliffs(0, 16) + [ground("Rock", 7.5, 8.5, -4)],
                    spawn=(-3, 0.6), finish=(19.5, 1), bounds=(-12, 28, -8, 8), camera=(8, 1),
                    theme=THEME),
              [R((0, 0), (4, 0)), R((4, 0), (8, -1)), R((8, -1), (12, 0)), R((12, 0), (16, 0)),
               R((8, -4), (4, 0)), R((8, -4), (12, 0))], vehicle=3,
              second=[R((0, 0), (4, 0)), R((4, 0), (8, -1)), R((8, -1), (12, 0)),
                      R((12, 0), (16, 0)), Pr((8, -4), (4, 0)), Pr((8, -4), (12, 0))]),
}
