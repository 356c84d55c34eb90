#!/usr/bin/env python3
"""Writes the catalogue of naive designs of every level (assets/Solutions/Naive/LevelN.json):
the bridges a player tries first, which `quillmarsh validate` plays on every level from 5 on and
which must all fail there. Per level, within its allowance and each drawable as a player could
(every stroke from a big pivot or an end drawn before, turned round where only its far end is):

  straight deck         rails in a straight line between the neighbouring pivots of the deck
  deck across           one straight deck from the deck's first end to its last, past the rest
  long rails            rails at their full reach from the first end towards the last
  deck kinked up/down   the straight deck with the inner joints of one span, or of every span
                        at once, 1 or 2 units off the line (arches, or hanging chains)
  deck + prop / rope / rail  the straight deck and one support (a rail braces too) from a big
                        pivot to one of its joints
  par without N         the shipped solution with its Nth stroke left out
  the car's bridge      on a level for a heavy vehicle, the level's own bridge that holds the
                        car and not that vehicle (entry(..., car_bridge=...))

and, under "drawnBack", each of them with every stroke drawn from its other end.

The deck is the shipped solution's: its rails' ends that stand on big pivots, and its first and
last end. Run from the repository root after tools/make_levels.py."""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_levels  # noqa: E402
import level_kit  # noqa: E402
from level_kit import KINDS  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "Solutions", "Naive")
FIRST_CHECKED = 5  # validate plays the catalogue from this level on
KINKS = (1, 2, -1, -2)


def reach_of(kind):
    """A kind's maxLength, from its template: an end lies within a square of that half side."""
    with open(os.path.join(ROOT, "assets", kind["template"] + ".json"), encoding="utf-8") as f:
        doc = json.load(f)

    def find(j):
        if isinstance(j, dict):
            if j.get("type") == "Construction" and "maxLength" in j:
                return j["maxLength"]
            return next((r for r in map(find, j.values()) if r is not None), None)
        if isinstance(j, list):
            return next((r for r in map(find, j) if r is not None), None)
        return None

    return find(doc) or 4


DRAWN = {k["name"]: k for k in KINDS if "template" in k}
REACH = {name: reach_of(k) for name, k in DRAWN.items()}


def layout(scene):
    """The big pivots and the allowance of each drawn kind of a level scene."""
    pivots, allowance = [], {}
    for o in scene["objects"]:
        if o.get("template") == "Prefabs/BigPivot":
            pivots.append(tuple(o["position"][:2]))
        for c in o.get("components", []):
            if c.get("type") == "Level":
                others = dict(a.split(" ") for a in c.get("otherAllowances", []))
                for name, k in DRAWN.items():
                    slot = k["allowance"]
                    allowance[name] = int(c.get(slot, others.get(slot, 0)))
    return pivots, allowance


def same(a, b):
    return abs(a[0] - b[0]) < 1e-6 and abs(a[1] - b[1]) < 1e-6


def stroke(kind, a, b):
    return {"kind": kind, "from": list(a), "to": list(b)}


def within(kind, a, b):
    r = REACH[kind]
    return abs(a[0] - b[0]) <= r + 1e-6 and abs(a[1] - b[1]) <= r + 1e-6 and not same(a, b)


def chain(points):
    """Rails joining each point to the next."""
    return [stroke("Rail", a, b) for a, b in zip(points, points[1:])]


def straight(a, b, kind="Rail"):
    """The points of a straight line of elements from a to b, each within reach, on the grid."""
    r = REACH[kind]
    n = max(1, math.ceil(max(abs(b[0] - a[0]), abs(b[1] - a[1])) / r - 1e-9))
    return [a] + [(round(a[0] + (b[0] - a[0]) * i / n), round(a[1] + (b[1] - a[1]) * i / n))
                  for i in range(1, n)] + [b]


def player_order(strokes, pivots):
    """The strokes in an order a player could draw them, or None when one can never be."""
    points, out, left = list(pivots), [], list(strokes)
    while left:
        for i, s in enumerate(left):
            a, b = tuple(s["from"]), tuple(s["to"])
            if not any(same(a, p) for p in points) and any(same(b, p) for p in points):
                s = stroke(s["kind"], b, a)
                a, b = b, a
            if any(same(a, p) for p in points):
                out.append(s)
                points.append(b)
                del left[i]
                break
        else:
            return None
    return out


def deck_nodes(par, pivots):
    """The shipped deck's first and last end and its ends on big pivots, left to right."""
    ends = [tuple(p) for s in par if s["kind"] == "Rail" for p in (s["from"], s["to"])]
    if not ends:
        return []
    first, last = min(ends), max(ends)
    nodes = {first, last} | {e for e in ends if any(same(e, p) for p in pivots)}
    return sorted(nodes)


def catalogue(scene, par):
    pivots, allowance = layout(scene)
    nodes = deck_nodes(par, pivots)
    designs = []

    def add(name, strokes):
        counts = {}
        for s in strokes:
            counts[s["kind"]] = counts.get(s["kind"], 0) + 1
            if not within(s["kind"], tuple(s["from"]), tuple(s["to"])):
                return
        if any(n > allowance.get(k, 0) for k, n in counts.items()) or not strokes:
            return
        ordered = player_order(strokes, pivots)
        key = sorted(tuple(sorted((tuple(s["from"]), tuple(s["to"])))) + (s["kind"],)
                     for s in strokes)
        if ordered is None or any(d[2] == key for d in designs):
            return
        designs.append((name, ordered, key))

    if len(nodes) >= 2:
        spans = [straight(a, b) for a, b in zip(nodes, nodes[1:])]
        deck = [spans[0][0]] + [p for span in spans for p in span[1:]]
        add("straight deck", chain(deck))
        add("deck across", chain(straight(nodes[0], nodes[-1])))
        first, last = nodes[0], nodes[-1]
        points, p = [first], first
        while p[0] < last[0] and len(points) < 20:
            if within("Rail", p, last):
                p = last
            else:
                x = p[0] + REACH["Rail"]
                p = (x, round(first[1] + (last[1] - first[1]) * (x - first[0]) / (last[0] - first[0])))
            points.append(p)
        add("long rails", chain(points))
        for i, span in enumerate(spans):
            if len(span) < 3:
                continue
            for k in KINKS:
                bent = [span[0]] + [(x, y + k) for x, y in span[1:-1]] + [span[-1]]
                points = [q for j, s in enumerate(spans)
                          for q in ((bent if j == i else s)[0 if j == 0 else 1:])]
                add("deck kinked %s %d in span %d" % ("up" if k > 0 else "down", abs(k), i + 1),
                    chain(points))
        # Every span kinked at once, the same way: arches (or hanging chains) side by side.
        if sum(1 for span in spans if len(span) >= 3) >= 2:
            for k in KINKS:
                points = [q for j, s in enumerate(spans)
                          for q in (([s[0]] + [(x, y + k) for x, y in s[1:-1]] + [s[-1]])
                                    [0 if j == 0 else 1:])]
                add("deck kinked %s %d in every span" % ("up" if k > 0 else "down", abs(k)),
                    chain(points))
        joints = [p for span in spans for p in span[1:-1]]
        for j in joints:
            for q in pivots:
                if any(same(q, d) for d in deck):
                    continue
                for kind in ("Prop", "Rope", "Rail"):
                    if kind in DRAWN and within(kind, q, j):
                        add("deck + %s from %s to %s" % (kind.lower(), fmt(q), fmt(j)),
                            chain(deck) + [stroke(kind, q, j)])
    drawn = [s for s in par if s["kind"] in DRAWN]
    for i, s in enumerate(drawn):
        add("par without %d (%s %s-%s)" % (i + 1, s["kind"], fmt(s["from"]), fmt(s["to"])),
            drawn[:i] + drawn[i + 1:])
    return [{"name": name, "strokes": strokes} for name, strokes, _ in designs]


def fmt(p):
    return "(%g,%g)" % (p[0], p[1])


def main():
    os.makedirs(OUT, exist_ok=True)
    levels = make_levels.campaign()
    for n, (desc, shipped, _too_heavy) in sorted(levels.items()):
        scene = level_kit.scene(desc)  # the level as the game builds it from its description
        designs = catalogue(scene, shipped[0]["strokes"])
        designs += [{"name": "the car's bridge", "strokes": s["strokes"]}
                    for s in shipped if s.get("carBridge")]
        # The same designs with every stroke drawn from its other end: a hinge's two sides are
        # not alike (the end side of a rail or prop joins as the begin side does not), so a
        # bridge drawn backwards can hold where it fails drawn forwards. validate reports these.
        pivots, _ = layout(scene)
        back = []
        for d in designs:
            turned = player_order([stroke(s["kind"], s["to"], s["from"])
                                   for s in reversed(d["strokes"])], pivots)
            if turned is not None:
                back.append({"name": d["name"] + " (drawn back)", "strokes": turned})
        doc = {"level": n, "designs": designs, "drawnBack": back}
        with open(os.path.join(OUT, "Level%d.json" % n), "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
    for name in os.listdir(OUT):
        stem = name[len("Level"):-len(".json")] if name.startswith("Level") else ""
        if name.endswith(".json") and stem.isdigit() and int(stem) not in levels:
            os.remove(os.path.join(OUT, name))


if __name__ == "__main__":
    main()
