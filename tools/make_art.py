#!/usr/bin/env python3
"""Draws the game's sprite atlases: assets/Sprites/Game.png and its region table
assets/Sprites/Game.json, the second atlas Game2.png (+ .json) for regions added once the
first was full, the web page's picture TurnPhone.png, its icons in web/icons/ and the desktop's icons in
packaging/icons/. Everything is drawn here from shapes (signed distances,
one pixel of anti-aliasing), so the art stays ours, deterministic and editable.
Standard library only. Run from the repository root."""

import json
import math
import os
import random
import struct
import zlib

from backdrops import THEMES

ATLAS_WIDTH = 1024
SECOND_ATLAS_WIDTH = 512
PAD = 2  # edge pixels repeated outward, so linear filtering never reads a neighbour
# Regions drawn stretched far beyond their size get a wider margin of their own edge: over a
# quad many screens wide, texture coordinates drift by a few texels.
STRETCHED_PAD = 12
STRETCHED = {"white"} | {name + t["suffix"] for t in THEMES.values() for name in ("sky", "valley")}
GAP = 2  # transparent pixels between padded regions

# ---------------------------------------------------------------- colours


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


def mix(c0, c1, t):
    t = 0.0 if t < 0 else (1.0 if t > 1 else t)
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vgrad(y0, y1, c0, c1):
    """A fill colour running from c0 at row y0 to c1 at row y1."""
    span = (y1 - y0) or 1.0
    return lambda x, y: mix(c0, c1, (y - y0) / span)


INK = hexc("#2d3e50")  # the outline of icons and UI pieces
WHITE = (1.0, 1.0, 1.0, 1.0)

# ---------------------------------------------------------------- shapes
# A shape is a signed distance in pixels (negative inside) and a bounding box
# (x0, y0, x1, y1). Image rows grow downward.


class Shape:
    __slots__ = ("d", "box")

    def __init__(self, d, box):
        self.d = d
        self.box = box


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def rbox(cx, cy, hw, hh, r=0.0):
    r = min(r, hw, hh)

    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return Shape(d, (cx - hw, cy - hh, cx + hw, cy + hh))


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / ll
        t = 0.0 if t < 0 else (1.0 if t > 1 else t)
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - r

    return Shape(d, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def poly(pts):
    """Any simple polygon: the nearest edge's distance, signed by crossing parity."""
    n = len(pts)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ee = ex * ex + ey * ey or 1e-9
            t = (wx * ex + wy * ey) / ee
            t = 0.0 if t < 0 else (1.0 if t > 1 else t)
            qx, qy = wx - ex * t, wy - ey * t
            dd = qx * qx + qy * qy
            if dd < best:
                best = dd
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        s = math.sqrt(best)
        return -s if inside else s

    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(d, (min(xs), min(ys), max(xs), max(ys)))


def below_curve(f, slope_bound=1.0, x0=-1e9, x1=1e9, y1=1e9):
    """Everything under the curve y = f(x) (rows grow downward)."""
    k = 1.0 / math.sqrt(1.0 + slope_bound * slope_bound)
    return Shape(lambda x, y: (f(x) - y) * k, (x0, -1e9, x1, y1))


def union(*ss):
    fs = [s.d for s in ss]
    return Shape(lambda x, y: min(f(x, y) for f in fs),
                 (min(s.box[0] for s in ss), min(s.box[1] for s in ss),
                  max(s.box[2] for s in ss), max(s.box[3] for s in ss)))


def inter(a, b):
    fa, fb = a.d, b.d
    return Shape(lambda x, y: max(fa(x, y), fb(x, y)),
                 (max(a.box[0], b.box[0]), max(a.box[1], b.box[1]),
                  min(a.box[2], b.box[2]), min(a.box[3], b.box[3])))


def sub(a, b):
    fa, fb = a.d, b.d
    return Shape(lambda x, y: max(fa(x, y), -fb(x, y)), a.box)


def grow(a, w):
    f = a.d
    x0, y0, x1, y1 = a.box
    return Shape(lambda x, y: f(x, y) - w, (x0 - w, y0 - w, x1 + w, y1 + w))


def ring(a, w):
    """A band of half-width w along the outline of a."""
    f = a.d
    x0, y0, x1, y1 = a.box
    return Shape(lambda x, y: abs(f(x, y)) - w, (x0 - w, y0 - w, x1 + w, y1 + w))


def shift(a, dx, dy):
    f = a.d
    x0, y0, x1, y1 = a.box
    return Shape(lambda x, y: f(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def rotate(a, deg, cx, cy):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    f = a.d
    x0, y0, x1, y1 = a.box
    r = max(math.hypot(px - cx, py - cy) for px in (x0, x1) for py in (y0, y1))

    def d(x, y):
        dx, dy = x - cx, y - cy
        return f(cx + c * dx + s * dy, cy - s * dx + c * dy)

    return Shape(d, (cx - r, cy - r, cx + r, cy + r))


def star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


# ---------------------------------------------------------------- canvas


class Canvas:
    """Straight-alpha RGBA floats. A wrapping canvas draws every shape again one
    width (or height) over, so its region tiles without a seam."""

    def __init__(self, w, h, wrapx=False, wrapy=False):
        self.w, self.h = w, h
        self.wrapx, self.wrapy = wrapx, wrapy
        n = w * h
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n
        self.a = [0.0] * n

    def fill(self, shape, color, alpha=1.0):
        ox = (-self.w, 0, self.w) if self.wrapx else (0,)
        oy = (-self.h, 0, self.h) if self.wrapy else (0,)
        for dx in ox:
            for dy in oy:
                self._fill(shift(shape, dx, dy) if dx or dy else shape, color, alpha)

    def _fill(self, shape, color, alpha):
        x0, y0, x1, y1 = shape.box
        ix0 = max(0, int(math.floor(x0 - 1)))
        iy0 = max(0, int(math.floor(y0 - 1)))
        ix1 = min(self.w, int(math.ceil(x1 + 1)))
        iy1 = min(self.h, int(math.ceil(y1 + 1)))
        if ix0 >= ix1 or iy0 >= iy1:
            return
        f = shape.d
        dyn = callable(color)
        R, G, B, A = self.r, self.g, self.b, self.a
        if not dyn:
            cr, cg, cb, ca = color
        for y in range(iy0, iy1):
            py = y + 0.5
            row = y * self.w
            for x in range(ix0, ix1):
                px = x + 0.5
                cov = 0.5 - f(px, py)
                if cov <= 0:
                    continue
                if cov > 1:
                    cov = 1.0
                if dyn:
                    cr, cg, cb, ca = color(px, py)
                sa = cov * alpha * ca
                if sa <= 0:
                    continue
                i = row + x
                da = A[i] * (1 - sa)
                oa = sa + da
                R[i] = (cr * sa + R[i] * da) / oa
                G[i] = (cg * sa + G[i] * da) / oa
                B[i] = (cb * sa + B[i] * da) / oa
                A[i] = oa

    def paint(self, fn):
        """Sets every pixel from fn(x, y) -> rgba (for gradients and soft dots)."""
        for y in range(self.h):
            for x in range(self.w):
                i = y * self.w + x
                self.r[i], self.g[i], self.b[i], self.a[i] = fn(x + 0.5, y + 0.5)

    def bleed(self, passes=3):
        """Gives fully transparent pixels their neighbours' colour (alpha stays 0), so
        filtering at an outline does not darken towards black."""
        w, h = self.w, self.h
        R, G, B, A = self.r, self.g, self.b, self.a
        known = [a > 0 for a in A]
        for _ in range(passes):
            nxt = known[:]
            for y in range(h):
                for x in range(w):
                    i = y * w + x
                    if known[i]:
                        continue
                    sr = sg = sb = 0.0
                    n = 0
                    for ddx, ddy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
                        xx, yy = x + ddx, y + ddy
                        if 0 <= xx < w and 0 <= yy < h and known[yy * w + xx]:
                            j = yy * w + xx
                            sr += R[j]
                            sg += G[j]
                            sb += B[j]
                            n += 1
                    if n:
                        R[i], G[i], B[i] = sr / n, sg / n, sb / n
                        nxt[i] = True
            known = nxt


def blob(cv, shape, fill, outline, w=3.0, alpha=1.0):
    """The house look: a flat (or gently shaded) fill inside a darker outline."""
    cv.fill(grow(shape, w), outline, alpha)
    cv.fill(shape, fill, alpha)


def shaded(shape, c, light=0.18, dark=0.12):
    """A colour a little lighter at the top of the shape and darker at its bottom."""
    top = mix(c, WHITE, light)
    bot = mix(c, (0, 0, 0, c[3]), dark)
    return vgrad(shape.box[1], shape.box[3], top, bot)


# ---------------------------------------------------------------- regions
# Each function returns a finished Canvas. Sizes are sprite pixels (1/100 world unit).


def r_white():
    cv = Canvas(16, 16)
    cv.paint(lambda x, y: WHITE)
    return cv


def r_fill():
    # Flat colour for large areas, tiled at its own size: stretching a tiny region over a
    # whole screen makes the software renderer's texture coordinates drift.
    cv = Canvas(64, 64)
    cv.paint(lambda x, y: WHITE)
    return cv


def r_grid_dot():
    cv = Canvas(10, 10)

    def f(x, y):
        t = math.hypot(x - 5, y - 5) / 5
        a = max(0.0, 1 - t * t) ** 1.5
        return (1.0, 1.0, 1.0, a)

    cv.paint(f)
    return cv


RAIL_WOOD = hexc("#e0a35a")
RAIL_EDGE = hexc("#6e4220")


def r_rail():
    # A wooden deck plank; a joint every tile so the deck reads as boards.
    cv = Canvas(64, 20, wrapx=True)
    body = rbox(32, 10, 40, 8.5)
    cv.fill(rbox(32, 10, 40, 10), RAIL_EDGE)
    cv.fill(body, shaded(body, RAIL_WOOD, 0.22, 0.18))
    cv.fill(rbox(32, 4.2, 40, 1.0), WHITE, 0.25)  # top highlight
    for y, x0, x1 in ((8, 6, 26), (12.5, 30, 58), (14.5, 10, 22), (7, 40, 54)):
        cv.fill(capsule(x0, y, x1, y + 0.5, 0.6), RAIL_EDGE, 0.35)  # grain
    cv.fill(rbox(0, 10, 1.2, 9), RAIL_EDGE, 0.9)  # joint between boards
    for x in (5, 59):
        for y in (5.5, 14.5):
            cv.fill(circle(x, y, 1.6), hexc("#4a2c14"))
            cv.fill(circle(x - 0.4, y - 0.5, 0.6), WHITE, 0.5)
    return cv


PROP_STEEL = hexc("#7fa7c6")
PROP_EDGE = hexc("#2f4a63")


def r_prop():
    # A thinner steel strut, cool blue against the warm deck, with lightening holes.
    cv = Canvas(64, 16, wrapx=True)
    body = rbox(32, 8, 40, 6.5)
    cv.fill(rbox(32, 8, 40, 8), PROP_EDGE)
    cv.fill(body, shaded(body, PROP_STEEL, 0.3, 0.2))
    cv.fill(rbox(32, 3.6, 40, 0.9), WHITE, 0.4)
    for x in (16, 48):
        cv.fill(circle(x, 8, 3.2), PROP_EDGE)
        cv.fill(circle(x, 8.6, 2.0), hexc("#1c2c3b"))
    cv.fill(rbox(0, 8, 0.8, 6.5), PROP_EDGE, 0.5)
    return cv


ROPE = hexc("#d9bf85")
ROPE_EDGE = hexc("#6f5630")


def r_rope():
    cv = Canvas(32, 10, wrapx=True)
    cv.fill(rbox(16, 5, 20, 4.5), ROPE_EDGE)
    cv.fill(rbox(16, 5, 20, 3.2), ROPE)
    for x in range(0, 32, 8):
        cv.fill(capsule(x, 2, x + 6, 8, 0.9), ROPE_EDGE, 0.55)  # twist of the strands
        cv.fill(capsule(x + 2, 2.2, x + 6.5, 6.5, 0.6), WHITE, 0.3)
    return cv


def r_pivot_small(cv=None):
    cv = Canvas(24, 24) if cv is None else cv
    c = circle(12, 12, 9.5)
    blob(cv, c, shaded(c, hexc("#cfd8e0"), 0.3, 0.25), hexc("#2b3846"), 2.0)
    cv.fill(circle(12, 12, 4.2), hexc("#55667a"))
    cv.fill(circle(11, 11, 1.6), WHITE, 0.7)
    return cv


def r_big_pivot(cv=None):
    # The anchors: bold, warm and ringed so they read as "build from here"; a steel hub in the
    # middle, where the elements' own bolts land.
    cv = Canvas(64, 64) if cv is None else cv
    edge = hexc("#5a2212")
    outer = circle(32, 32, 27.5)
    blob(cv, outer, shaded(outer, hexc("#f06a3c"), 0.2, 0.15), edge, 3.5)
    cv.fill(ring(circle(32, 32, 24.5), 1.0), WHITE, 0.3)
    for k in range(6):
        a = math.radians(30 + 60 * k)
        cv.fill(circle(32 + 21 * math.cos(a), 32 + 21 * math.sin(a), 2.3), edge)
        cv.fill(circle(31.4 + 21 * math.cos(a), 31.4 + 21 * math.sin(a), 0.8), WHITE, 0.45)
    hub = circle(32, 32, 14)
    blob(cv, hub, shaded(hub, hexc("#8d9cab"), 0.3, 0.25), edge, 2.5)
    hexagon = poly([(32 + 8.5 * math.cos(math.radians(60 * k)), 32 + 8.5 * math.sin(math.radians(60 * k)))
                    for k in range(6)])
    blob(cv, hexagon, hexc("#5d6b7a"), hexc("#2b3846"), 1.5)
    cv.fill(circle(29.5, 29.5, 2.2), WHITE, 0.55)
    return cv


# ---- backdrops: one set of regions for each theme of tools/backdrops.py


def art(theme, key):
    return hexc(theme["art"][key])


def r_sky(t):
    top, mid, low = art(t, "sky_top"), art(t, "sky_mid"), art(t, "sky_low")
    cv = Canvas(8, 256)

    def f(x, y):
        t = y / 256
        return mix(top, mid, t / 0.6) if t < 0.6 else mix(mid, low, (t - 0.6) / 0.4)

    cv.paint(f)
    return cv


def periodic(w, terms):
    """A curve made of whole periods across w, so it tiles: terms are (height, periods, phase)."""
    def f(x):
        return sum(a * math.sin(2 * math.pi * k * x / w + p) for a, k, p in terms)
    return f


def ridges(w, terms):
    """Like periodic, but every term is |sin|: a row of sharp peaks (rows grow downward)."""
    def f(x):
        return sum(a * abs(math.sin(math.pi * k * x / w + p)) for a, k, p in terms)
    return f


def mesa(cx, half_top, top, foot, flank, shoulder=0.0):
    """A flat-topped rock: steep flanks of width flank from its top down to row foot, with a
    small ledge part way down when shoulder is set."""
    if shoulder:
        mid = top + (foot - top) * 0.45
        pts = [(cx - half_top - flank, foot), (cx - half_top - flank * 0.45, mid),
               (cx - half_top - flank * 0.3 - shoulder, mid), (cx - half_top, top),
               (cx + half_top, top), (cx + half_top + flank * 0.3 + shoulder, mid),
               (cx + half_top + flank * 0.45, mid), (cx + half_top + flank, foot)]
    else:
        pts = [(cx - half_top - flank, foot), (cx - half_top, top), (cx + half_top, top),
               (cx + half_top + flank, foot)]
    return poly(pts)


def outlined(cv, shapes, fill, outline, w):
    """The house look for overlapping shapes: every outline first, then every fill. It looks
    like their union's, and each shape is drawn only over its own box."""
    for sh in shapes:
        cv.fill(grow(sh, w), outline)
    for sh in shapes:
        cv.fill(sh, fill)


def r_hills_far(t):
    w, h = 512, 160
    cv = Canvas(w, h, wrapx=True)
    top, low, outline = art(t, "far_top"), art(t, "hills_far_low"), art(t, "far_outline")
    shape = t["art"]["far_shape"]
    if shape == "hills":
        curve = periodic(w, ((18, 2, 0.7), (10, 3, 2.1), (5, 7, 0.3)))
        crest = below_curve(lambda x: 62 + curve(x), 1.2, -w, 2 * w, h)
        cv.fill(grow(crest, 2.5), outline)
        cv.fill(crest, vgrad(30, 120, top, low))
    elif shape == "mesas":
        # Tablelands in the haze: flat tops, steep flanks, a low rolling foot between them.
        foot = periodic(w, ((5, 2, 1.1), (3, 5, 0.4)))
        tops = ((40, 46, 34, 22, 6), (196, 26, 52, 14, 0), (318, 64, 26, 24, 8),
                (452, 20, 58, 12, 0))
        rocks = [mesa(cx, half_top, top_row, 140, flank, sh)
                 for cx, half_top, top_row, flank, sh in tops]
        outlined(cv, [below_curve(lambda x: 98 + foot(x), 0.5, -w, 2 * w, h)] + rocks,
                 vgrad(24, 130, top, low), outline, 2.5)
        for cx, half_top, top_row, _, _ in tops:
            cv.fill(rbox(cx, top_row + 2.5, half_top - 2, 1.0, 1.0), WHITE, 0.3)  # lit rims
        for rock in rocks:
            for row in (70, 84):  # faint strata across the rock faces
                cv.fill(inter(rbox(w / 2, row, w * 0.75, 1.0), rock), outline, 0.18)
    else:  # peaks
        # Snowy mountains lit from the left: a face going down to the right is in shade.
        main = ridges(w, ((40, 3, 0.5),))
        crest = ridges(w, ((40, 3, 0.5), (12, 7, 1.9)))
        f = lambda x: 30 + crest(x)
        peaks = below_curve(f, 1.6, -w, 2 * w, h)
        grad = vgrad(20, 130, top, low)
        shade = mix(low, outline, 0.35)

        def faces(x, y):
            # the shade fades out towards the bottom, which stays the fill's colour
            c = grad(x, y)
            if main(x + 0.5) <= main(x - 0.5):
                return c
            return mix(c, shade, 0.35 * min(1.0, (130 - y) / 50))

        cv.fill(grow(peaks, 2.5), outline)
        cv.fill(peaks, faces)
    return cv


def tree(cv, t, tx, ty, s):
    """A round tree of the meadow's hills: its foot at (tx, ty), s its size."""
    cv.fill(capsule(tx, ty, tx, ty - 16 * s, 2.4), art(t, "trunk"))
    crown = union(circle(tx, ty - 22 * s, 10 * s), circle(tx - 6 * s, ty - 15 * s, 7 * s),
                  circle(tx + 6 * s, ty - 15 * s, 7 * s))
    blob(cv, crown, art(t, "crown"), art(t, "crown_edge"), 2.0)
    cv.fill(circle(tx - 3 * s, ty - 26 * s, 3.5 * s), WHITE, 0.25)


def pine(cv, t, tx, ty, s):
    """A fir in snow: three tiers, each with snow lying on its upper half."""
    cv.fill(capsule(tx, ty, tx, ty - 8 * s, 2.0), art(t, "trunk"))
    for k, (base, half, tip) in enumerate(((-6, 11, -20), (-14, 9, -27), (-21, 6.5, -33))):
        tier = poly([(tx - half * s, ty + base * s), (tx, ty + tip * s),
                     (tx + half * s, ty + base * s)])
        blob(cv, tier, art(t, "crown"), art(t, "crown_edge"), 1.6)
        snow = poly([(tx - half * s * 0.55, ty + (base + (tip - base) * 0.45) * s),
                     (tx, ty + tip * s + 0.6),
                     (tx + half * s * 0.55, ty + (base + (tip - base) * 0.45) * s)])
        cv.fill(snow, WHITE, 0.9)


def cactus(cv, t, x, ground, s):
    """A saguaro: a trunk and an arm or two, standing behind the hill's outline."""
    trunk = capsule(x, ground + 3, x, ground - 20 * s, 2.8 * s)
    arms = [capsule(x, ground - 8 * s, x - 7 * s, ground - 8 * s, 2.2 * s),
            capsule(x - 7 * s, ground - 8 * s, x - 7 * s, ground - 15 * s, 2.2 * s)]
    if s > 1:
        arms += [capsule(x, ground - 12 * s, x + 6 * s, ground - 12 * s, 2.0 * s),
                 capsule(x + 6 * s, ground - 12 * s, x + 6 * s, ground - 18 * s, 2.0 * s)]
    plant = union(trunk, *arms)
    blob(cv, plant, art(t, "crown"), art(t, "crown_edge"), 1.6)
    cv.fill(capsule(x - 0.8 * s, ground - 2, x - 0.8 * s, ground - 18 * s, 0.6), WHITE, 0.25)


def r_hills_near(t, cv=None):
    w, h = 512, 128
    cv = Canvas(w, h, wrapx=True) if cv is None else cv
    top, low, outline = art(t, "near_top"), art(t, "hills_near_low"), art(t, "near_outline")
    shape = t["art"]["near_shape"]
    if shape == "trees":
        curve = periodic(w, ((14, 1, 2.4), (9, 4, 0.9), (4, 9, 1.7)))
        ground = lambda x: 54 + curve(x)
        rng = random.Random(7)
        trees = sorted(rng.uniform(0, w) for _ in range(9))
        for tx in trees:  # round trees on the crest, behind the hill's outline
            tree(cv, t, tx, ground(tx) + 4, rng.uniform(0.8, 1.25))
        hill = below_curve(ground, 1.0, -w, 2 * w, h)
        cv.fill(grow(hill, 2.5), outline)
        cv.fill(hill, vgrad(30, 100, top, low))
    elif shape == "buttes":
        # Red rock buttes rising out of a low ridge, saguaros on the ridge between them.
        curve = periodic(w, ((7, 1, 2.4), (4, 4, 0.9), (2, 9, 1.7)))
        ground = lambda x: 66 + curve(x)
        rng = random.Random(8)
        for x in (150, 292, 330, 486):
            cactus(cv, t, x, ground(x) + 2, rng.uniform(0.85, 1.2))
        buttes = [(76, 30, 14, 18, 5), (226, 16, 30, 12, 0), (410, 40, 8, 20, 6)]
        rocks = [mesa(cx, ht, top_row, 120, flank, sh) for cx, ht, top_row, flank, sh in buttes]
        outlined(cv, [below_curve(ground, 1.0, -w, 2 * w, h)] + rocks, vgrad(16, 104, top, low),
                 outline, 2.5)
        for rock in rocks:
            for row in (24, 36, 50):  # layers of the rock
                cv.fill(inter(rbox(w / 2, row, w * 0.75, 1.3), rock), outline, 0.28)
        for cx, ht, top_row, _, _ in buttes:
            cv.fill(rbox(cx, top_row + 2.5, ht - 2, 1.0, 1.0), WHITE, 0.35)  # the sun on the top
    else:  # pines
        curve = periodic(w, ((12, 1, 0.6), (8, 3, 2.2), (4, 8, 0.4)))
        ground = lambda x: 56 + curve(x)
        rng = random.Random(6)
        pines = sorted(rng.uniform(0, w) for _ in range(11))
        for tx in pines:
            pine(cv, t, tx, ground(tx) + 4, rng.uniform(0.8, 1.2))
        hill = below_curve(ground, 1.0, -w, 2 * w, h)
        cv.fill(grow(hill, 2.5), outline)
        cv.fill(hill, vgrad(30, 100, top, low))
        for _ in range(6):  # drifts catching the light
            x = rng.uniform(0, w)
            drift = capsule(x, ground(x) + 6, x + rng.uniform(14, 30), ground(x) + 7, 1.2)
            cv.fill(drift, WHITE, 0.6)
    return cv


def r_valley(t):
    # Behind the gap: the near hills' colour deepening into shade, so the pit reads as deep.
    cv = Canvas(8, 256)
    top, mid, deep = art(t, "hills_near_low"), art(t, "valley_mid"), art(t, "valley_deep")

    def f(x, y):
        t = y / 256
        return mix(top, mid, t / 0.15) if t < 0.15 else mix(mid, deep, (t - 0.15) / 0.85)

    cv.paint(f)
    return cv


def r_cloud(t, cv=None):
    cv = Canvas(192, 96) if cv is None else cv
    puffs = union(circle(60, 58, 26), circle(96, 44, 34), circle(134, 56, 26),
                  rbox(96, 70, 70, 14, 14))
    blob(cv, puffs, vgrad(12, 86, art(t, "cloud_top"), art(t, "cloud_low")), art(t, "cloud_edge"),
         2.5)
    cv.fill(circle(88, 30, 10), WHITE, 0.6)
    return cv


def r_terrain(t):
    # 256 px so the pebbles do not visibly repeat across a screen.
    n = 256
    soil, edge = art(t, "soil"), art(t, "soil_edge")
    cv = Canvas(n, n, wrapx=True, wrapy=True)
    cv.paint(lambda x, y: soil)
    rng = random.Random(11)
    for _ in range(12):  # soft bands of darker earth
        y = rng.uniform(0, n)
        cv.fill(rbox(n / 2, y, n * 0.6, rng.uniform(2, 6), 3), art(t, "soil_dark"),
                t["art"]["soil_bands"])
    for _ in range(70):  # pebbles
        x, y = rng.uniform(0, n), rng.uniform(0, n)
        r = rng.uniform(1.8, 5.5)
        p = rotate(rbox(x, y, r * 1.4, r, r), rng.uniform(0, 180), x, y)
        light = rng.random() < 0.5
        c = art(t, "pebble_light") if light else art(t, "pebble_dark")
        blob(cv, p, c, edge, 1.3, 0.8)
        if light:
            cv.fill(circle(x - r * 0.4, y - r * 0.4, r * 0.35), WHITE, 0.3)
    if t["art"]["frost"]:
        for _ in range(90):  # rime glinting in the frozen earth
            x, y = rng.uniform(0, n), rng.uniform(0, n)
            cv.fill(circle(x, y, rng.uniform(0.6, 1.3)), WHITE, 0.35)
    return cv


SURFACE_ROW = 8  # the terrain top strip's surface line: the level puts it on the collider top


def grass_band():
    """The band of turf under the surface line, with a wavy lower edge."""
    wave = periodic(128, ((2.0, 2, 0.4), (1.2, 5, 1.9)))
    top = SURFACE_ROW
    return lambda x, y: max(top - y, y - (21 + wave(x)))


def snow_drifts(x0, x1, rng, count):
    """Soft lumps of snow along the surface line, rising a little above it."""
    return [circle(rng.uniform(x0, x1), SURFACE_ROW + 2.2, rng.uniform(2.5, 4.5))
            for _ in range(count)]


def r_terrain_top(t):
    w, h = 128, 32
    cv = Canvas(w, h, wrapx=True)
    band = Shape(grass_band(), (-w, 0, 2 * w, h))
    edge = art(t, "turf_edge")
    fill = vgrad(SURFACE_ROW, 23, art(t, "turf_top"), art(t, "turf_low"))
    # soil shadow under the turf so it sinks into the ground
    cv.fill(shift(grow(band, 2), 0, 3), art(t, "soil_edge"), 0.45)
    if t["art"]["turf_shape"] == "grass":
        rng = random.Random(5)
        for _ in range(22):  # blades of grass over the surface line
            x = rng.uniform(0, w)
            hgt = rng.uniform(3, 6)
            lean = rng.uniform(-2.5, 2.5)
            cv.fill(poly([(x - 2.2, SURFACE_ROW + 1), (x + lean, SURFACE_ROW - hgt),
                          (x + 2.2, SURFACE_ROW + 1)]), edge)
        cv.fill(grow(band, 2), edge)
        cv.fill(band, fill)
        cv.fill(rbox(64, SURFACE_ROW + 2.2, 80, 0.9), WHITE, 0.35)
        for _ in range(10):
            x = rng.uniform(0, w)
            cv.fill(capsule(x, 13, x + rng.uniform(-1.5, 1.5), 17, 0.7), edge, 0.35)
    else:  # snow: a white cushion, its top brightest, a cool rim below
        rng = random.Random(5)
        snow = union(band, *snow_drifts(0, w, rng, 9))
        cv.fill(grow(snow, 1.6), edge)
        cv.fill(snow, vgrad(SURFACE_ROW - 3, 23, art(t, "turf_top"), art(t, "turf_low")))
        cv.fill(inter(rbox(64, SURFACE_ROW + 1, 80, 1.6), snow), WHITE)
        for _ in range(12):  # glints
            x, y = rng.uniform(0, w), rng.uniform(12, 19)
            cv.fill(circle(x, y, rng.uniform(0.6, 1.0)), edge, 0.45)
    return cv


def r_grass_cap(t, right):
    """The rounded end of the turf at a cliff: 24 px, the strip's rows, its end at x = 22."""
    w, h = 24, 32
    cv = Canvas(w, h)
    f = grass_band()
    end = rbox(-20, 15, 42, 9.5, 7) if right else rbox(44, 15, 42, 9.5, 7)
    band = inter(Shape(f, (-1, 0, w + 1, h)), end)
    band = Shape(band.d, (-1, 0, w + 1, h))
    edge = art(t, "turf_edge")
    cv.fill(shift(grow(band, 2), 0, 3), art(t, "soil_edge"), 0.45)
    if t["art"]["turf_shape"] == "grass":
        cv.fill(grow(band, 2), edge)
        cv.fill(band, vgrad(SURFACE_ROW, 23, art(t, "turf_top"), art(t, "turf_low")))
        cv.fill(inter(rbox(12, SURFACE_ROW + 2.2, 20, 0.9), grow(band, -1)), WHITE, 0.35)
    else:  # snow, rounded over the cliff's edge
        lump = circle(8, SURFACE_ROW + 2.8, 4) if right else circle(16, SURFACE_ROW + 2.8, 4)
        snow = union(band, lump)
        cv.fill(grow(snow, 1.6), edge)
        cv.fill(snow, vgrad(SURFACE_ROW - 3, 23, art(t, "turf_top"), art(t, "turf_low")))
        cv.fill(inter(rbox(12, SURFACE_ROW + 1, 20, 1.6), grow(snow, -1)), WHITE)
    return cv


def r_terrain_edge(t, right):
    """The cliff face of a ground at the gap: shade deepening to a dark rim, tiles vertically."""
    w, h = 24, 128
    cv = Canvas(w, h, wrapy=True)
    edge = art(t, "soil_edge")

    def f(x, y):
        t = x / w if right else 1 - x / w
        return (edge[0], edge[1], edge[2], 0.55 * t * t)

    cv.paint(f)
    rim = rbox(w - 2.5, 64, 2.5, 80) if right else rbox(2.5, 64, 2.5, 80)
    cv.fill(rim, edge)
    rng = random.Random(3 if right else 4)
    for _ in range(6):  # rocks poking out of the face
        y = rng.uniform(0, h)
        x = w - 5 if right else 5
        cv.fill(rotate(rbox(x, y, 5, 3.5, 3), rng.uniform(-30, 30), x, y), edge)
        cv.fill(rotate(rbox(x, y, 3.6, 2.2, 2), rng.uniform(-30, 30), x, y), art(t, "pebble_dark"))
    return cv


def r_pit_floor(t):
    # Water at the bottom of the gap: a fall is plainly a splash.
    w, h = 128, 48
    cv = Canvas(w, h, wrapx=True)
    wave = periodic(w, ((2.2, 4, 0.0), (1.0, 6, 1.3)))
    water = below_curve(lambda x: 10 + wave(x), 0.5, -w, 2 * w, h)
    cv.fill(grow(water, 2.5), art(t, "water_foam"))
    cv.fill(water, vgrad(10, 40, art(t, "water"), art(t, "water_deep")))
    rng = random.Random(9)
    for _ in range(8):
        x, y = rng.uniform(0, w), rng.uniform(18, 38)
        cv.fill(capsule(x, y, x + rng.uniform(6, 14), y, 0.9), WHITE, 0.3)
    if t["art"]["ice"]:
        for x, half in ((18, 9), (70, 14), (104, 6)):  # floes riding the swell
            floe = rbox(x, 10 + wave(x), half, 2.4, 2.4)
            blob(cv, floe, vgrad(7, 13, WHITE, hexc("#dbe9f2")), art(t, "turf_edge"), 1.2)
    return cv


def r_platform(t):
    # Level 4's drop platform: steel with a hazard-yellow top, sliced to its length.
    cv = Canvas(96, 20)
    body = rbox(48, 10, 46, 8, 4)
    blob(cv, body, shaded(body, hexc("#8b9aa8"), 0.25, 0.2), hexc("#2f3a45"), 2.0)
    cv.fill(rbox(48, 5.5, 44, 2.5, 1.5), hexc("#f4c531"))
    for x in (8, 88):
        cv.fill(circle(x, 12.5, 1.8), hexc("#2f3a45"))
    if t["art"]["platform_snow"]:
        snow = rbox(48, 3.4, 44, 2.0, 2.0)
        cv.fill(grow(snow, 0.8), art(t, "turf_edge"))
        cv.fill(snow, WHITE)
    return cv


def r_pillar(t):
    # A stone column the platform lands on, coursed blocks that tile downward.
    w, h = 100, 64
    cv = Canvas(w, h, wrapy=True)
    stone = art(t, "stone")
    mortar = art(t, "mortar")
    cv.fill(rbox(50, 32, 50, 40), mortar)
    blocks = [(0, 0, 50), (0, 50, 100), (32, 0, 25), (32, 25, 75), (32, 75, 100)]
    rng = random.Random(2)
    for y0, x0, x1 in blocks:
        b = rbox((x0 + x1) / 2, y0 + 16, (x1 - x0) / 2 - 1.8, 14, 3)
        cv.fill(b, mix(stone, WHITE, rng.uniform(-0.05, 0.12)))
        cv.fill(rbox((x0 + x1) / 2, y0 + 5, (x1 - x0) / 2 - 4, 1.2, 1), WHITE, 0.3)
    cv.fill(rbox(2, 32, 2, 40), mortar)
    cv.fill(rbox(98, 32, 2, 40), mortar)
    return cv


def backdrop(t):
    """The theme's regions, in the order the first layout listed them, named with its suffix."""
    s = t["suffix"]
    return [
        ("sky" + s, lambda: r_sky(t)),
        ("hills_far" + s, lambda: r_hills_far(t)),
        ("hills_near" + s, lambda: r_hills_near(t)),
        ("valley" + s, lambda: r_valley(t)),
        ("cloud" + s, lambda: r_cloud(t)),
        ("terrain" + s, lambda: r_terrain(t)),
        ("terrain_top" + s, lambda: r_terrain_top(t)),
        ("grass_cap_l" + s, lambda: r_grass_cap(t, False)),
        ("grass_cap_r" + s, lambda: r_grass_cap(t, True)),
        ("terrain_edge_l" + s, lambda: r_terrain_edge(t, False)),
        ("terrain_edge_r" + s, lambda: r_terrain_edge(t, True)),
        ("pit_floor" + s, lambda: r_pit_floor(t)),
        ("platform" + s, lambda: r_platform(t)),
        ("pillar" + s, lambda: r_pillar(t)),
    ]


def r_finish_flag():
    # The goal: a pole with a checkered flag; its foot is the region's bottom row.
    cv = Canvas(110, 200)
    pole = rbox(20, 104, 3.5, 92, 2)
    blob(cv, pole, vgrad(0, 200, hexc("#f4f6f8"), hexc("#c5ced6")), INK, 2.0)
    cv.fill(rbox(20, 194, 12, 5, 3), INK)
    blob(cv, circle(20, 10, 6.5), hexc("#ffcc33"), INK, 2.0)
    cv.fill(circle(18, 8, 2), WHITE, 0.7)
    wave = lambda x: 3.5 * math.sin((x - 24) / 80 * 2 * math.pi)
    x0, x1, y0, y1 = 24, 104, 18, 72

    def flag_d(x, y):
        yy = y - wave(x)
        return max(x0 - x, x - x1, y0 - yy, yy - y1)

    flag = Shape(flag_d, (x0, y0 - 4, x1, y1 + 4))
    cv.fill(grow(flag, 2.5), INK)
    cols, rows = 8, 5

    def checker(x, y):
        yy = y - wave(x)
        cx = int((x - x0) / ((x1 - x0) / cols))
        cy = int((yy - y0) / ((y1 - y0) / rows))
        return hexc("#2b2f36") if (cx + cy) % 2 else hexc("#fbfbf6")

    cv.fill(flag, checker)
    return cv


# ---- vehicles
# The vehicles as their templates (assets/Prefabs/Vehicles/VehicleN.json) build them, in sprite
# pixels (100 to the world unit): the torso collider's half width and height, the wheel centres'
# x either side of the middle and their row below it, and the wheel radius. A body is drawn
# centred on its collider with its arches cut round these wheels, so retuning a vehicle here (as
# in its template) redraws it to fit.
VEHICLES = {
    1: {"half": (80, 22.5), "wheel_x": 60, "wheel_row": 35, "wheel_r": 30},  # car
    2: {"half": (75, 25), "wheel_x": 58, "wheel_row": 40, "wheel_r": 36},  # jeep
    3: {"half": (120, 30), "wheel_x": 85, "wheel_row": 45, "wheel_r": 42},  # truck
    4: {"half": (160, 40), "wheel_x": 115, "wheel_row": 50, "wheel_r": 40},  # bus
}
ARCH_CLEARANCE = 3  # between a tyre and its wheel arch
# The tyres' outer radius in their regions: a template scales a wheel sprite by its collider's
# radius over this (0.3 units on "wheel" is 0.86).
WHEEL_RADIUS = {"wheel": 35, "wheel_big": 46}


def car_body(w, h, collider, wheels, arch_r, paint, edge, cabin, bed=None, behind=None, cv=None):
    """A car side view centred on its torso collider (collider: half width and height in
    pixels; wheels: x of each wheel centre from the middle, and their row below it). The cabin
    is a polygon's points or a shape; behind draws what the body hides, bed what it carries.
    cv, when given, is drawn on in place of a new canvas (the page's icons use it)."""
    cv = Canvas(w, h) if cv is None else cv
    cx, cy = w / 2, h / 2
    hw, hh = collider
    wx, wy = wheels
    if behind:
        behind(cv, cx, cy)
    chassis = rbox(cx, cy + 2, hw + 2, hh + 2, 12)
    arches = union(*[circle(cx + s * wx, cy + wy, arch_r) for s in (-1, 1)])
    cab = cabin if isinstance(cabin, Shape) else poly(cabin)
    body = sub(union(chassis, cab), arches)
    body = Shape(body.d, (cx - hw - 4, 0, cx + hw + 4, h))
    cv.fill(grow(body, 3), edge)
    cv.fill(body, shaded(body, paint, 0.25, 0.15))
    for s in (-1, 1):  # dark wheel wells
        cv.fill(inter(circle(cx + s * wx, cy + wy, arch_r - 1), grow(chassis, -1)),
                hexc("#2a2a30"), 0.8)
    cv.fill(rbox(cx, cy - hh + 5, hw - 10, 1.6, 1.5), WHITE, 0.35)  # shine along the top
    if bed:
        bed(cv, cx, cy)
    return cv


def vehicle_body(n, w, h, paint, edge, cabin, bed=None, behind=None, cv=None):
    v = VEHICLES[n]
    return car_body(w, h, v["half"], (v["wheel_x"], v["wheel_row"]),
                    v["wheel_r"] + ARCH_CLEARANCE, paint, edge, cabin, bed, behind, cv)


def windows(cv, panes, frame):
    for p in panes:
        s = poly(p)
        cv.fill(grow(s, 2), frame)
        cv.fill(s, vgrad(s.box[1], s.box[3], hexc("#dff4fc"), hexc("#9fd3ea")))
        x0, y0, x1, y1 = s.box
        cv.fill(inter(capsule(x0 + 4, y1 - 2, x0 + 14, y0 + 2, 2.2), s), WHITE, 0.6)


def pane(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def flares(cv, n, cx, cy, colour, edge):
    """Broad mudguards over the arches: what makes a wheel look big and a vehicle rugged."""
    v = VEHICLES[n]
    hw, hh = v["half"]
    r = v["wheel_r"] + ARCH_CLEARANCE
    for s in (-1, 1):
        arc = inter(ring(circle(cx + s * v["wheel_x"], cy + v["wheel_row"], r + 1.5), 3.2),
                    rbox(cx, cy - 4, hw + 8, hh + 6))
        blob(cv, arc, colour, edge, 1.5)


def r_car1(cv=None):
    # A round little hatchback in coral.
    w, h = 180, 124
    cx, cy = w / 2, h / 2
    edge = hexc("#6b2320")
    cabin = [(cx - 48, cy - 18), (cx - 36, cy - 50), (cx + 18, cy - 50), (cx + 46, cy - 18)]
    cv = vehicle_body(1, w, h, hexc("#f0634f"), edge, cabin, cv=cv)
    windows(cv, [[(cx - 40, cy - 22), (cx - 31, cy - 44), (cx - 8, cy - 44), (cx - 8, cy - 22)],
                 [(cx - 2, cy - 22), (cx - 2, cy - 44), (cx + 15, cy - 44), (cx + 37, cy - 22)]],
            edge)
    cv.fill(circle(cx + 8, cy - 31, 6), hexc("#3b3b46"))  # the driver
    cv.fill(capsule(cx - 5, cy - 14, cx - 5, cy + 14, 1.2), edge, 0.6)  # door line
    cv.fill(rbox(cx + 12, cy - 6, 6, 1.6, 1.5), edge, 0.7)  # handle
    blob(cv, rbox(cx + 80, cy - 6, 4, 5, 2), hexc("#ffe27a"), edge, 1.5)  # headlight
    blob(cv, rbox(cx - 81, cy - 6, 3, 5, 2), hexc("#ff9b6a"), edge, 1.5)  # tail light
    for s in (-1, 1):
        cv.fill(rbox(cx + s * 80, cy + 17, 7, 4, 3), hexc("#9aa4ad"))
    return cv


def r_car2():
    # A light jeep in teal: open top, roll bar, a spare wheel on its back. It keeps the first
    # atlas's 240x140 for this region, so the first layout keeps its places.
    v = VEHICLES[2]
    w, h = 240, 140
    cx, cy = w / 2, h / 2
    hw, hh = v["half"]
    top = cy - hh
    assert hw + 24 <= cx and hh + 40 <= cy, "the jeep outgrew its region"
    paint, edge = hexc("#25b89c"), hexc("#0d4a40")
    metal, metal_edge = hexc("#4a5561"), hexc("#1c232b")
    cowl = cx + 0.2 * hw  # the foot of the windscreen

    def behind(cv, cx, cy):
        # the roll bar and the driver, whose lower halves the body hides
        bar = union(capsule(cx - 0.78 * hw, top + 4, cx - 0.7 * hw, top - 34, 3),
                    capsule(cx - 0.7 * hw, top - 34, cx - 0.32 * hw, top - 34, 3),
                    capsule(cx - 0.32 * hw, top - 34, cx - 0.24 * hw, top + 4, 3))
        blob(cv, bar, metal, metal_edge, 2.0)
        cv.fill(capsule(cx - 0.68 * hw, top - 30, cx - 0.36 * hw, top - 30, 0.8), WHITE, 0.35)
        cv.fill(rbox(cx - 0.08 * hw, top - 2, 10, 8, 6), hexc("#e8734a"))  # the driver's jacket
        blob(cv, circle(cx - 0.08 * hw, top - 17, 7.5), hexc("#3b3b46"), hexc("#1c1c24"), 1.2)
        steering = capsule(cx + 0.02 * hw, top - 8, cx + 0.12 * hw, top - 14, 1.8)
        cv.fill(steering, metal_edge)
        glass = poly([(cowl - 1, top + 2), (cowl - 10, top - 28), (cowl - 4, top - 29),
                      (cowl + 5, top + 2)])
        cv.fill(grow(glass, 2), edge)
        cv.fill(glass, hexc("#cfeefa"), 0.8)

    hood = [(cowl, top + 3), (cowl + 4, top - 5), (cx + hw - 4, top - 4), (cx + hw + 2, top + 4)]
    cv = vehicle_body(2, w, h, paint, edge, hood, behind=behind)
    flares(cv, 2, cx, cy, hexc("#333c45"), metal_edge)
    cv.fill(rbox(cx - 0.1 * hw, cy + 2, hw - 12, 2.2, 2), hexc("#f7f3d2"), 0.9)  # side stripe
    tyre = circle(cx - hw - 7, cy - 4, 15)  # the spare
    blob(cv, tyre, hexc("#333a45"), hexc("#16191e"), 2.0)
    blob(cv, circle(cx - hw - 7, cy - 4, 7), hexc("#c9d1d9"), hexc("#16191e"), 1.5)
    blob(cv, circle(cx + hw - 3, top + 7, 4.5), hexc("#ffe27a"), edge, 1.5)  # headlight
    blob(cv, rbox(cx - hw + 2, top + 8, 2.5, 4, 1.5), hexc("#ff7a5a"), edge, 1.2)
    for s in (-1, 1):  # bumpers
        blob(cv, rbox(cx + s * (hw + 3), cy + hh - 6, 5, 3.5, 2), metal, metal_edge, 1.2)
    return cv


def r_car3():
    # A heavy yellow dump truck: a tall cab, a ribbed bed heaped with gravel, an exhaust stack.
    v = VEHICLES[3]
    hw, hh = v["half"]
    w, h = int(2 * (hw + 20)), int(2 * (hh + 76))
    cx, cy = w / 2, h / 2
    top = cy - hh
    paint, edge = hexc("#f5b52a"), hexc("#684111")
    dark = hexc("#2a2f36")
    bed_front = cx + 0.36 * hw

    def behind(cv, cx, cy):
        stack = capsule(cx + 0.45 * hw, top - 2, cx + 0.45 * hw, top - 70, 3.5)
        blob(cv, stack, vgrad(top - 70, top, hexc("#e4e9ee"), hexc("#8f99a4")), dark, 1.8)
        cv.fill(rbox(cx + 0.45 * hw, top - 70, 5, 2, 1), dark)
        rng = random.Random(13)
        stones = [(cx - hw + 14 + i * (1.3 * hw - 28) / 5, top - 46 + rng.uniform(-3, 2))
                  for i in range(6)]
        heap = union(*[circle(x, y, rng.uniform(12, 17)) for x, y in stones])
        heap = inter(heap, rbox(cx - 0.3 * hw, top - 60, 0.7 * hw, 30))
        blob(cv, heap, hexc("#9b8a76"), hexc("#4b3f33"), 2.0)
        for _ in range(14):
            x, y = rng.uniform(cx - hw + 8, bed_front - 10), rng.uniform(top - 60, top - 48)
            cv.fill(circle(x, y, rng.uniform(1.5, 3)), hexc("#6f6153"), 0.8)

    cab = [(cx + 0.42 * hw, top + 2), (cx + 0.44 * hw, top - 56), (cx + 0.8 * hw, top - 56),
           (cx + hw + 2, top - 18), (cx + hw + 2, top + 2)]

    def bed(cv, cx, cy):
        box = poly([(cx - hw - 6, top - 48), (bed_front, top - 48), (bed_front - 3, top + 4),
                    (cx - hw + 6, top + 4)])
        blob(cv, box, shaded(box, hexc("#e99a1c"), 0.2, 0.2), edge, 3.0)
        n = 6
        for i in range(n):  # ribs
            x = cx - hw + 8 + i * (bed_front - cx + hw - 16) / (n - 1)
            cv.fill(rbox(x, top - 22, 2.6, 22), edge, 0.45)
            cv.fill(rbox(x - 3.5, top - 22, 0.9, 20), WHITE, 0.25)
        rim = rbox((cx - hw + bed_front) / 2, top - 45, (bed_front - cx + hw) / 2 + 4, 2.5, 1)
        cv.fill(rim, edge)

    cv = vehicle_body(3, w, h, paint, edge, cab, bed, behind)
    flares(cv, 3, cx, cy, hexc("#3a4048"), dark)
    windows(cv, [[(cx + 0.5 * hw, top - 18), (cx + 0.51 * hw, top - 49), (cx + 0.77 * hw, top - 49),
                  (cx + 0.93 * hw, top - 18)]], edge)
    cv.fill(circle(cx + 0.64 * hw, top - 32, 7), hexc("#3b3b46"))  # the driver
    cv.fill(capsule(cx + 0.47 * hw, top - 12, cx + 0.47 * hw, cy + hh - 10, 1.3), edge, 0.6)
    cv.fill(rbox(cx + 0.6 * hw, top - 4, 7, 1.8, 1.5), edge, 0.7)  # handle
    for i in range(4):  # the grille
        cv.fill(rbox(cx + hw - 3, top + 2 + i * 6, 3.5, 1.3, 0.6), dark, 0.7)
    blob(cv, rbox(cx + hw + 1, top - 8, 4, 6, 2), hexc("#fff1a8"), edge, 1.5)  # headlight
    blob(cv, rbox(cx - hw - 1, top + 8, 3, 7, 2), hexc("#ff7a5a"), edge, 1.5)
    blob(cv, rbox(cx + hw + 4, cy + hh - 6, 7, 7, 2), hexc("#59616b"), dark, 1.5)  # bumper
    blob(cv, rbox(cx - hw - 3, cy + hh - 6, 5, 6, 2), hexc("#59616b"), dark, 1.5)
    flap_x = cx - v["wheel_x"] - v["wheel_r"] - 6  # a mud flap behind the back wheel
    blob(cv, rbox(flap_x, cy + hh + 6, 3, 11, 1.5), dark, hexc("#111418"), 1.0)
    return cv


def r_car4():
    # A long blue coach: cream window band, a row of windows with passengers, a door amidships.
    v = VEHICLES[4]
    hw, hh = v["half"]
    w, h = int(2 * (hw + 14)), int(2 * (hh + 58))
    cx, cy = w / 2, h / 2
    top = cy - hh
    roof = top - 44
    paint, edge = hexc("#3d7bd3"), hexc("#15345e")
    cream = hexc("#f6f1e1")
    shell = rbox(cx, (roof + cy + hh + 4) / 2, hw + 3, (cy + hh + 4 - roof) / 2, 16)
    cv = vehicle_body(4, w, h, paint, edge, shell)
    band = inter(grow(shell, -0.5), rbox(cx, top - 22, hw + 6, 20))
    cv.fill(band, vgrad(top - 42, top, cream, hexc("#e6dfc8")))
    cv.fill(inter(grow(shell, -0.5), rbox(cx, top + 1.5, hw + 6, 2.2)), hexc("#f2a93b"))  # stripe
    cv.fill(inter(grow(shell, -0.5), rbox(cx, top + 6, hw + 6, 1.2)), hexc("#f2a93b"), 0.7)
    door_x0, door_x1 = cx + 0.24 * hw, cx + 0.42 * hw
    x0, x1 = cx - hw + 10, door_x0 - 8  # the passengers' windows
    n = max(1, round((x1 - x0) / 40))
    step = (x1 - x0) / n
    panes = [pane(x0 + i * step + 3, top - 37, x0 + (i + 1) * step - 3, top - 10) for i in range(n)]
    windows(cv, panes, edge)
    rng = random.Random(17)
    for i in range(n):  # heads at some windows
        if rng.random() < 0.7:
            x = x0 + (i + rng.uniform(0.35, 0.65)) * step
            cv.fill(inter(circle(x, top - 16, 6.5), poly(panes[i])), hexc("#3b3b46"), 0.85)
    door = pane(door_x0, top - 37, door_x1, cy + hh - 2)
    blob(cv, poly(door), hexc("#a8d8ee"), edge, 2.0)
    door_mid = rbox((door_x0 + door_x1) / 2, (top - 37 + cy + hh - 2) / 2, 1.2,
                    (cy + hh - top + 35) / 2)
    cv.fill(door_mid, edge)
    for i in range(2):  # the luggage lockers between the axles
        x = cx - 0.3 * hw + i * 0.34 * hw
        cv.fill(ring(rbox(x, cy + 16, 0.15 * hw, 14, 3), 0.8), edge, 0.6)
        cv.fill(rbox(x, cy + 26, 5, 1.3, 1), edge, 0.7)
    front = [(cx + 0.55 * hw, top - 37), (cx + hw - 4, top - 37), (cx + hw + 1, top + 4),
             (cx + 0.55 * hw, top + 4)]
    windows(cv, [front], edge)
    cv.fill(circle(cx + 0.72 * hw, top - 14, 7), hexc("#3b3b46"))  # the driver
    sign = rbox(cx + 0.78 * hw, roof + 4, 0.16 * hw, 3.5, 1.5)  # the destination board
    blob(cv, sign, hexc("#2b2f36"), edge, 1.2)
    cv.fill(rbox(cx + 0.78 * hw, roof + 4, 0.12 * hw, 1.0, 0.5), hexc("#ffc34d"))
    cooler = rbox(cx - 0.35 * hw, roof - 3, 0.22 * hw, 4.5, 3)  # the air conditioning
    blob(cv, cooler, hexc("#d5dce3"), edge, 1.5)
    blob(cv, rbox(cx + hw + 1, cy + 12, 4, 5, 2), hexc("#fff1a8"), edge, 1.5)  # headlight
    blob(cv, rbox(cx - hw - 1, cy + 12, 3, 6, 2), hexc("#ff6a5a"), edge, 1.5)
    for s in (-1, 1):
        bumper = rbox(cx + s * (hw + 2), cy + hh - 2, 5, 5, 2)
        blob(cv, bumper, hexc("#5a6470"), hexc("#1e242b"), 1.2)
    return cv


def r_wheel(cv=None):
    cv = Canvas(72, 72) if cv is None else cv
    c = 36
    blob(cv, circle(c, c, 32.5), hexc("#333a45"), hexc("#16191e"), 2.5)
    for k in range(12):  # tread, so the turning shows
        a = math.radians(k * 30)
        cv.fill(capsule(c + 27 * math.cos(a), c + 27 * math.sin(a),
                        c + 31 * math.cos(a), c + 31 * math.sin(a), 1.4), hexc("#4d5663"))
    rim = circle(c, c, 19)
    blob(cv, rim, shaded(rim, hexc("#d9dfe5"), 0.3, 0.2), hexc("#16191e"), 2.0)
    for k in range(5):
        a = math.radians(-90 + k * 72)
        cv.fill(circle(c + 11.5 * math.cos(a), c + 11.5 * math.sin(a), 2.6), hexc("#6b7480"))
    cv.fill(circle(c, c, 5.5), hexc("#4a525d"))
    cv.fill(circle(c - 1.5, c - 1.5, 1.8), WHITE, 0.7)
    return cv


def r_wheel_big():
    # The heavy vehicles' tyre: deep lugs round a broad steel hub with six nuts.
    cv = Canvas(96, 96)
    c = 48
    outer = WHEEL_RADIUS["wheel_big"] - 2.5
    blob(cv, circle(c, c, outer), hexc("#30363f"), hexc("#14171b"), 2.5)
    for k in range(14):  # lugs, so the turning shows
        cv.fill(rotate(rbox(c + outer - 5, c, 4.5, 4.6, 1.5), k * 360 / 14, c, c), hexc("#4d5663"))
    cv.fill(ring(circle(c, c, 31.5), 1.0), hexc("#14171b"), 0.6)
    rim = circle(c, c, 26)
    blob(cv, rim, shaded(rim, hexc("#cfd6dd"), 0.3, 0.2), hexc("#14171b"), 2.0)
    cv.fill(ring(circle(c, c, 19.5), 1.3), hexc("#7e8893"))
    for k in range(6):
        a = math.radians(-90 + k * 60)
        x, y = c + 13 * math.cos(a), c + 13 * math.sin(a)
        blob(cv, circle(x, y, 2.6), hexc("#6b7480"), hexc("#3a424c"), 0.8)
    cv.fill(circle(c, c, 6.5), hexc("#4a525d"))
    cv.fill(circle(c - 2, c - 2, 2.2), WHITE, 0.7)
    return cv


def r_button():
    # Light grey so a tint colours it; the darker lip makes it read as a key.
    cv = Canvas(96, 96)
    outer = rbox(48, 48, 45, 45, 22)
    cv.fill(outer, hexc("#4f5b68"))
    cv.fill(rbox(48, 47, 42, 41, 20), hexc("#c3ccd5"))
    face = rbox(48, 44, 42, 38, 19)
    cv.fill(face, vgrad(6, 82, WHITE, hexc("#e9eef2")))
    cv.fill(rbox(48, 16, 30, 5, 5), WHITE, 0.6)
    return cv


def r_panel():
    cv = Canvas(128, 128)
    outer = rbox(64, 64, 61, 61, 30)
    cv.fill(shift(outer, 0, 2), (0, 0, 0, 1), 0.25)
    cv.fill(outer, hexc("#5b4330"))
    face = rbox(64, 63, 57, 57, 27)
    cv.fill(face, vgrad(8, 120, hexc("#fff8e6"), hexc("#f5e3bf")))
    cv.fill(ring(rbox(64, 63, 49, 49, 21), 1.0), hexc("#5b4330"), 0.25)
    return cv


def r_plate():
    # A see-through dark plate for text over the level.
    cv = Canvas(64, 48)
    cv.fill(rbox(32, 24, 30, 22, 16), INK, 0.6)
    return cv


def r_badge():
    cv = Canvas(40, 40)
    cv.fill(circle(20, 20, 18.5), WHITE)
    cv.fill(circle(20, 20, 16), hexc("#34495e"))
    return cv


def r_star():
    cv = Canvas(96, 96)
    s = star(48, 51, 42, 19)
    s = Shape(s.d, (0, 0, 96, 96))
    cv.fill(shift(grow(s, 3.5), 0, 3), (0, 0, 0, 1), 0.2)
    blob(cv, s, vgrad(10, 90, hexc("#ffe27a"), hexc("#f6b21f")), hexc("#8a5a00"), 3.5)
    cv.fill(inter(star(48, 51, 30, 13), rbox(40, 40, 20, 14)), WHITE, 0.35)
    return cv


# ---- icons: 80 px, navy outline, one idea each


def icon():
    return Canvas(80, 80)


def r_icon_rail():
    cv = icon()
    plank = rotate(rbox(40, 40, 33, 9, 3), -25, 40, 40)
    blob(cv, plank, hexc("#e0a35a"), RAIL_EDGE, 3.0)
    cv.fill(rotate(capsule(16, 37, 64, 37, 0.9), -25, 40, 40), RAIL_EDGE, 0.5)
    for t in (-1, 1):
        x, y = 40 + t * 27 * math.cos(math.radians(25)), 40 - t * 27 * math.sin(math.radians(25))
        blob(cv, circle(x, y, 6), hexc("#cfd8e0"), hexc("#2b3846"), 2.0)
    return cv


def r_icon_prop():
    cv = icon()
    strut = rotate(rbox(40, 40, 31, 6, 2), -50, 40, 40)
    blob(cv, strut, hexc("#7fa7c6"), PROP_EDGE, 3.0)
    for t in (-12, 0, 12):
        x, y = 40 + t * math.cos(math.radians(50)), 40 - t * math.sin(math.radians(50))
        cv.fill(circle(x, y, 2.4), PROP_EDGE)
    for t in (-1, 1):
        x, y = 40 + t * 25 * math.cos(math.radians(50)), 40 - t * 25 * math.sin(math.radians(50))
        blob(cv, circle(x, y, 6), hexc("#cfd8e0"), hexc("#2b3846"), 2.0)
    return cv


def r_icon_rope():
    cv = icon()
    pts = [(14 + 52 * i / 12, 24 + 30 * math.sin(math.pi * i / 12)) for i in range(13)]
    line = union(*[capsule(*pts[i], *pts[i + 1], 4.0) for i in range(12)])
    cv.fill(grow(line, 3), ROPE_EDGE)
    cv.fill(line, ROPE)
    for i in range(1, 12, 2):
        x, y = pts[i]
        cv.fill(capsule(x - 2, y - 3, x + 2, y + 3, 0.9), ROPE_EDGE, 0.6)
    for x, y in (pts[0], pts[-1]):
        blob(cv, circle(x, y, 6), hexc("#cfd8e0"), hexc("#2b3846"), 2.0)
    return cv


def r_icon_remove():
    cv = icon()
    x = union(rotate(rbox(40, 40, 28, 7, 5), 45, 40, 40), rotate(rbox(40, 40, 28, 7, 5), -45, 40, 40))
    blob(cv, x, hexc("#ef5350"), hexc("#6b1f1e"), 3.0)
    return cv


def r_icon_play():
    cv = icon()
    tri = grow(poly([(28, 18), (28, 62), (62, 40)]), 3)
    blob(cv, tri, hexc("#5cc45c"), hexc("#1f5a24"), 3.0)
    cv.fill(capsule(31, 24, 31, 36, 2), WHITE, 0.45)
    return cv


def r_icon_stop():
    cv = icon()
    sq = rbox(40, 40, 21, 21, 6)
    blob(cv, sq, hexc("#ef5350"), hexc("#6b1f1e"), 3.0)
    return cv


def r_icon_menu():
    cv = icon()
    for y in (24, 40, 56):
        blob(cv, rbox(40, y, 24, 4.5, 4.5), hexc("#4a6078"), INK, 2.0)
    return cv


def r_icon_restart():
    cv = icon()
    arc = ring(circle(40, 42, 20), 5)
    gap = poly([(40, 42), (40, -10), (90, -10)])
    arc = sub(arc, gap)
    head = poly([(34, 8), (54, 20), (36, 32)])
    shape = union(arc, head)
    blob(cv, shape, hexc("#4aa6d6"), INK, 3.0)
    return cv


def r_icon_next():
    cv = icon()
    arrow = poly([(14, 32), (40, 32), (40, 16), (66, 40), (40, 64), (40, 48), (14, 48)])
    blob(cv, grow(arrow, 1.5), hexc("#5cc45c"), hexc("#1f5a24"), 3.0)
    return cv


def r_icon_home():
    cv = icon()
    roof = grow(poly([(40, 12), (68, 38), (12, 38)]), 1.5)
    blob(cv, roof, hexc("#ef6a4c"), INK, 3.0)
    house = rbox(40, 52, 20, 15, 2)
    blob(cv, house, hexc("#fff2d6"), INK, 3.0)
    cv.fill(rbox(40, 57, 6, 10, 2), hexc("#8a5a3c"))
    return cv


# ---- the main menu: its title picture and the icons of its buttons


def r_title():
    # A bridge-plank sign hung by two ropes from big pivots; the game's name is a label over it.
    cv = Canvas(640, 220)
    for x in (70, 570):
        rope = capsule(x, 26, x + (40 if x < 320 else -40), 92, 4.0)
        cv.fill(grow(rope, 2.5), ROPE_EDGE)
        cv.fill(rope, ROPE)
        blob(cv, circle(x, 26, 17), hexc("#cfd8e0"), hexc("#2b3846"), 3.0)
        cv.fill(circle(x, 26, 6), hexc("#2b3846"))
    plank = rbox(320, 142, 300, 62, 26)
    cv.fill(shift(plank, 0, 6), (0, 0, 0, 1), 0.25)
    blob(cv, plank, shaded(plank, RAIL_WOOD, 0.25, 0.18), RAIL_EDGE, 5.0)
    for y in (112, 172):  # the grain of the boards
        cv.fill(capsule(60, y, 580, y, 1.4), RAIL_EDGE, 0.35)
    cv.fill(rbox(320, 94, 270, 5, 4), WHITE, 0.35)
    for x in (48, 592):
        blob(cv, circle(x, 142, 11), hexc("#cfd8e0"), hexc("#2b3846"), 2.5)
    return cv


def r_icon_gear():
    cv = icon()
    teeth = union(*[rotate(rbox(40, 14, 7, 9, 2), a, 40, 40) for a in range(0, 360, 45)])
    wheel = sub(union(circle(40, 40, 22), teeth), circle(40, 40, 8))
    blob(cv, wheel, hexc("#8fa3b8"), INK, 3.0)
    return cv


def r_icon_credits():
    cv = icon()
    blob(cv, circle(40, 40, 28), hexc("#4aa6d6"), INK, 3.0)
    cv.fill(circle(40, 24, 5), WHITE)
    cv.fill(rbox(40, 47, 5, 13, 2.5), WHITE)
    return cv


def r_icon_games():
    cv = icon()
    colours = ("#ef6a4c", "#5cc45c", "#4aa6d6", "#f6b21f")
    for i, c in enumerate(colours):
        x, y = 24 + 32 * (i % 2), 24 + 32 * (i // 2)
        blob(cv, rbox(x, y, 12, 12, 4), hexc(c), INK, 2.5)
    return cv


def r_icon_back():
    cv = icon()
    arrow = poly([(66, 32), (40, 32), (40, 16), (14, 40), (40, 64), (40, 48), (66, 48)])
    blob(cv, grow(arrow, 1.5), hexc("#4aa6d6"), INK, 3.0)
    return cv


def r_icon_sound():
    cv = icon()
    speaker = poly([(12, 30), (26, 30), (44, 14), (44, 66), (26, 50), (12, 50)])
    blob(cv, grow(speaker, 1.5), hexc("#fff2d6"), INK, 3.0)
    for r in (12, 22):
        wave = inter(ring(circle(44, 40, r), 2.5), rbox(64, 40, 20, 24))
        cv.fill(wave, INK)
    return cv


def r_icon_music():
    cv = icon()
    stems = union(rbox(31, 36, 3, 22), rbox(59, 30, 3, 22), rotate(rbox(45, 15, 16, 5), -12, 45, 15))
    heads = union(rotate(rbox(24, 58, 10, 7, 7), -20, 24, 58), rotate(rbox(52, 52, 10, 7, 7), -20, 52, 52))
    blob(cv, union(stems, heads), hexc("#7e57c2"), INK, 3.0)
    return cv


def r_icon_off():
    # Laid over a switch's icon when it is off.
    cv = icon()
    slash = rotate(rbox(40, 40, 34, 5, 4), -45, 40, 40)
    blob(cv, slash, hexc("#ef5350"), hexc("#6b1f1e"), 2.5)
    return cv


def r_icon_lock():
    cv = icon()
    shackle = inter(ring(rbox(40, 30, 14, 16, 14), 5), rbox(40, 24, 24, 20))
    blob(cv, shackle, hexc("#cfd8e0"), INK, 2.5)
    body = rbox(40, 52, 20, 15, 4)
    blob(cv, body, hexc("#f6b21f"), INK, 3.0)
    cv.fill(circle(40, 50, 4), INK)
    return cv


def r_icon_quit():
    cv = icon()
    door = rbox(34, 40, 16, 26, 3)
    blob(cv, door, hexc("#8a5a3c"), INK, 3.0)
    cv.fill(circle(42, 42, 2.5), hexc("#ffcc33"))
    arrow = poly([(46, 36), (60, 36), (60, 28), (72, 40), (60, 52), (60, 44), (46, 44)])
    blob(cv, arrow, hexc("#ef6a4c"), INK, 2.0)
    return cv


REGIONS = [
    ("white", r_white),
    ("fill", r_fill),
    ("grid_dot", r_grid_dot),
    ("rail", r_rail),
    ("prop", r_prop),
    ("rope", r_rope),
    ("pivot_small", r_pivot_small),
    ("big_pivot", r_big_pivot),
    *backdrop(THEMES["meadow"]),
    ("finish_flag", r_finish_flag),
    ("car1_body", r_car1),
    ("car2_body", r_car2),
    ("wheel", r_wheel),
    ("button", r_button),
    ("panel", r_panel),
    ("plate", r_plate),
    ("badge", r_badge),
    ("star", r_star),
    ("icon_rail", r_icon_rail),
    ("icon_prop", r_icon_prop),
    ("icon_rope", r_icon_rope),
    ("icon_remove", r_icon_remove),
    ("icon_play", r_icon_play),
    ("icon_stop", r_icon_stop),
    ("icon_menu", r_icon_menu),
    ("icon_restart", r_icon_restart),
    ("icon_next", r_icon_next),
    ("icon_home", r_icon_home),
]

# Added after the atlas was laid out: packed on shelves of their own below it, so every
# earlier region keeps its place.
LATER_REGIONS = [
    ("title", r_title),
    ("icon_gear", r_icon_gear),
    ("icon_credits", r_icon_credits),
    ("icon_games", r_icon_games),
    ("icon_back", r_icon_back),
    ("icon_sound", r_icon_sound),
    ("icon_music", r_icon_music),
    ("icon_off", r_icon_off),
    ("icon_lock", r_icon_lock),
    ("icon_quit", r_icon_quit),
]

# The campaign's backdrops and vehicles, added after those: packed in the same way below them.
CAMPAIGN_REGIONS = [
    ("car3_body", r_car3),
    ("car4_body", r_car4),
    ("wheel_big", r_wheel_big),
    *backdrop(THEMES["dusk"]),
    *backdrop(THEMES["winter"]),
]

# ---- player services: the skip button's states, the rate prompt's thumbs, the share buttons


def r_video_ad():
    # A screen with a play mark: the skip button's "a video pays for it".
    cv = icon()
    blob(cv, rbox(40, 38, 30, 22, 6), hexc("#4a6078"), INK, 3.0)
    cv.fill(grow(poly([(33, 27), (33, 49), (52, 38)]), 1.5), hexc("#ffcc33"))
    cv.fill(rbox(40, 66, 14, 3, 2), INK)
    return cv


def r_internet_off():
    # Signal arcs crossed out: no connection, so no video and no skip.
    cv = icon()
    for r in (30, 20):
        arc = inter(ring(circle(40, 58, r), 3.5), poly([(40, 58), (0, 18), (80, 18)]))
        blob(cv, arc, hexc("#9aa7b4"), INK, 2.0)
    blob(cv, circle(40, 56, 5), hexc("#9aa7b4"), INK, 2.0)
    slash = rotate(rbox(40, 40, 32, 4.5, 4), 45, 40, 40)
    blob(cv, slash, hexc("#ef5350"), hexc("#6b1f1e"), 2.0)
    return cv


def thumb(down):
    cv = icon()
    fist = union(rbox(46, 48, 18, 17, 6), rbox(36, 28, 7, 16, 6))
    cuff = rbox(20, 48, 7, 17, 3)
    shapes = [(fist, hexc("#ffd29a")), (cuff, hexc("#4aa6d6") if not down else hexc("#ef6a4c"))]
    for shape, c in shapes:
        shape = rotate(shape, 180, 40, 40) if down else shape
        blob(cv, shape, c, INK, 3.0)
    for y in (40, 50, 60):
        line = capsule(36, y, 58, y, 1.0)
        cv.fill(rotate(line, 180, 40, 40) if down else line, INK, 0.6)
    return cv


def r_thumb_up():
    return thumb(False)


def r_thumb_down():
    return thumb(True)


def network_tile(colour):
    cv = icon()
    blob(cv, rbox(40, 40, 32, 32, 12), colour, INK, 3.0)
    return cv


def r_share_facebook():
    cv = network_tile(hexc("#3b5998"))
    f = union(capsule(46, 26, 46, 64, 5), rbox(46, 22, 9, 5, 4), rbox(44, 42, 11, 4, 1))
    cv.fill(sub(f, rbox(58, 30, 6, 6)), WHITE)
    return cv


def r_share_twitter():
    cv = network_tile(hexc("#1da1f2"))
    bird = union(circle(46, 38, 13), poly([(24, 30), (40, 46), (22, 50)]), poly([(52, 28), (62, 24), (58, 34)]))
    cv.fill(bird, WHITE)
    return cv


def r_share_vkontakte():
    cv = network_tile(hexc("#4a76a8"))
    v = union(capsule(20, 28, 30, 52, 3.5), capsule(30, 52, 40, 28, 3.5))
    k = union(capsule(48, 26, 48, 54, 3.5), capsule(48, 40, 62, 27, 3.5), capsule(50, 40, 62, 54, 3.5))
    cv.fill(union(v, k), WHITE)
    return cv


def r_share_odnoklassniki():
    cv = network_tile(hexc("#ee8208"))
    head = ring(circle(40, 28, 9), 4)
    arms = union(capsule(28, 44, 40, 50, 3.5), capsule(52, 44, 40, 50, 3.5))
    legs = union(capsule(40, 52, 30, 64, 3.5), capsule(40, 52, 50, 64, 3.5))
    cv.fill(union(head, arms, legs), WHITE)
    return cv


def r_share_mail():
    cv = network_tile(hexc("#168de2"))
    envelope = rbox(40, 42, 22, 15, 3)
    cv.fill(envelope, WHITE)
    flap = union(capsule(20, 29, 40, 45, 2.5), capsule(60, 29, 40, 45, 2.5))
    cv.fill(flap, hexc("#168de2"))
    cv.fill(circle(60, 26, 8), hexc("#ffcc33"))
    return cv


# Added after the campaign's: packed on shelves of their own below, so nothing earlier moves.
SERVICE_REGIONS = [
    ("VideoAd", r_video_ad),
    ("internet off", r_internet_off),
    ("icon_thumb_up", r_thumb_up),
    ("icon_thumb_down", r_thumb_down),
    ("share_facebook", r_share_facebook),
    ("share_twitter", r_share_twitter),
    ("share_vkontakte", r_share_vkontakte),
    ("share_odnoklassniki", r_share_odnoklassniki),
    ("share_mail", r_share_mail),
]

# ---- the run view: sparks and the flash of a break, undo and redo, the stress switch, the
# slow replay. White where the game tints them.


def r_spark():
    cv = Canvas(20, 20)
    cv.fill(circle(10, 10, 8), lambda x, y: mix(WHITE, (1, 1, 1, 0), math.hypot(x - 10, y - 10) / 9))
    cv.fill(circle(10, 10, 3.5), WHITE)
    return cv


def r_flash():
    cv = Canvas(96, 96)
    glow = lambda x, y: mix(hexc("#fff6c8"), hexc("#ffd040", 0.0), math.hypot(x - 48, y - 48) / 46)
    cv.fill(circle(48, 48, 46), glow)
    cv.fill(star(48, 48, 40, 9, points=8, rot=-90), hexc("#ffffff"), 0.8)
    return cv


def turn_arrow(cw):
    """A three-quarter turn with its head at the top: anticlockwise (undo) or clockwise."""
    arc = sub(ring(circle(40, 44, 19), 5), poly([(40, 44), (40, -10), (-10, -10), (-10, 30)]))
    head = poly([(44, 10), (24, 22), (44, 34)])
    shape = union(arc, head)
    return shape if not cw else Shape(lambda x, y: shape.d(80 - x, y), (0, 0, 80, 80))


def r_icon_undo():
    cv = icon()
    blob(cv, turn_arrow(False), hexc("#f2b544"), INK, 3.0)
    return cv


def r_icon_redo():
    cv = icon()
    blob(cv, turn_arrow(True), hexc("#f2b544"), INK, 3.0)
    return cv


def r_icon_stress():
    cv = icon()
    left = rotate(rbox(26, 40, 15, 8, 3), -20, 40, 40)
    right = rotate(rbox(54, 40, 15, 8, 3), -20, 40, 40)
    blob(cv, left, hexc("#2a78f5"), INK, 3.0)
    blob(cv, right, hexc("#ff8f0d"), INK, 3.0)
    return cv


def r_icon_slow():
    cv = icon()
    blob(cv, turn_arrow(True), hexc("#4aa6d6"), INK, 3.0)
    # A small play sign inside: the run again, at a quarter of the speed.
    blob(cv, grow(poly([(35, 36), (35, 54), (50, 45)]), 1), hexc("#5cc45c"), hexc("#1f5a24"), 2.0)
    return cv


RUN_REGIONS = [
    ("spark", r_spark),
    ("flash", r_flash),
    ("icon_undo", r_icon_undo),
    ("icon_redo", r_icon_redo),
    ("icon_stress", r_icon_stress),
    ("icon_slow", r_icon_slow),
]

# ---- the window's controls. The first atlas is full (2048 px), so regions added after it go in
# a second one, "Sprites/Game2", packed the same way: new groups below the earlier ones.


def r_icon_fullscreen():
    # A small screen with four corners pushed out: the picture grows to the whole screen.
    cv = icon()
    blob(cv, rbox(40, 40, 12, 9, 2.5), hexc("#bfe3f5"), INK, 2.5)
    arms = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            cx, cy = 40 + sx * 25, 40 + sy * 25
            arms.append(capsule(cx, cy, cx - sx * 15, cy, 4))
            arms.append(capsule(cx, cy, cx, cy - sy * 15, 4))
    blob(cv, union(*arms), hexc("#4aa6d6"), INK, 3.0)
    return cv


def r_hand():
    # A pointing hand, the fingertip near the upper left (where the tip's hand object stands):
    # the first level's teacher, and the pause menu's "Show the tip again".
    cv = icon()
    finger = capsule(17, 8, 27, 38, 6.5)
    palm = rotate(rbox(45, 55, 17, 17, 8), -18, 45, 55)
    knuckles = union(capsule(34, 36, 52, 33, 6), capsule(38, 46, 60, 42, 6),
                     capsule(42, 56, 63, 52, 5.5))
    thumb = capsule(25, 50, 37, 62, 6)
    cuff = rotate(rbox(56, 72, 15, 6, 2.5), -18, 56, 72)
    blob(cv, union(finger, palm, knuckles, thumb), hexc("#ffd7b0"), INK, 3.0)
    # The folded fingers' creases.
    for ax, ay, bx, by in ((40, 41, 54, 38), (44, 51, 58, 47)):
        cv.fill(capsule(ax, ay, bx, by, 1.2), INK, 0.7)
    blob(cv, cuff, hexc("#4aa6d6"), INK, 3.0)
    return cv


def hook_arrow(back):
    """Undo's arrow: a head pointing left at the top, its shaft running right and turning down
    and back under itself; mirrored (back False) for redo. Unlike a turn, it reads as a step
    back, not as "refresh"."""
    shaft = union(rbox(42, 30, 14, 4.5), rbox(38, 58, 12, 4.5),
                  sub(ring(circle(52, 44, 14), 4.5), rbox(30, 44, 22, 30)))
    head = poly([(10, 30), (30, 13), (30, 47)])
    shape = union(shaft, head)
    return shape if back else Shape(lambda x, y: shape.d(80 - x, y), (0, 0, 80, 80))


def r_icon_undo_arrow():
    cv = icon()
    blob(cv, hook_arrow(True), hexc("#4aa6d6"), INK, 3.0)
    return cv


def r_icon_redo_arrow():
    cv = icon()
    blob(cv, hook_arrow(False), hexc("#4aa6d6"), INK, 3.0)
    return cv


def r_icon_speaker():
    """The speaker with its two waves drawn apart from the cone and from each other, so they
    still read as waves at a button's size."""
    cv = icon()
    cone = poly([(10, 31), (22, 31), (38, 16), (38, 64), (22, 49), (10, 49)])
    blob(cv, grow(cone, 1.5), hexc("#fff2d6"), INK, 3.0)
    wedge = poly([(40, 40), (80, 4), (80, 76)])
    for r in (14, 26):
        cv.fill(inter(ring(circle(38, 40, r), 3.2), wedge), INK)
    return cv


def r_icon_frame():
    """Framing the level: a viewfinder's four corners around a bridge between two banks."""
    cv = icon()
    arms = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            cx, cy = 40 + sx * 28, 40 + sy * 26
            arms.append(capsule(cx, cy, cx - sx * 14, cy, 3.5))
            arms.append(capsule(cx, cy, cx, cy - sy * 12, 3.5))
    blob(cv, union(*arms), hexc("#4aa6d6"), INK, 2.5)
    blob(cv, union(rbox(22, 52, 8, 8, 2), rbox(58, 52, 8, 8, 2)), hexc("#7cc36a"), INK, 2.5)
    blob(cv, rbox(40, 43, 17, 3), RAIL_WOOD, INK, 2.0)
    return cv


SECOND_ATLAS_REGIONS = [
    ("icon_fullscreen", r_icon_fullscreen),
    ("hand", r_hand),
    ("icon_undo_arrow", r_icon_undo_arrow),
    ("icon_redo_arrow", r_icon_redo_arrow),
    ("icon_speaker", r_icon_speaker),
    ("icon_frame", r_icon_frame),
]

# ---- the web page's picture for a phone held upright: the phone turning to lie on its side,
# a file of its own (assets/Sprites/TurnPhone.png) that the page shows over the game.

TURN_SCALE = 2  # drawn at twice its layout size, for the dense screens of phones
PHONE_BODY = hexc("#dfe6ec")


def phone(cv, cx, cy, hw, hh, s):
    """A phone at (cx, cy), half sizes hw by hh in layout units: a light body, the game's sky
    and ground on its screen."""
    body = rbox(cx * s, cy * s, hw * s, hh * s, 7 * s)
    blob(cv, body, PHONE_BODY, INK, 3 * s)
    m = 5  # the body's margin around the screen
    x0, y0, x1, y1 = cx - hw + m, cy - hh + m, cx + hw - m, cy + hh - m
    screen = rbox((x0 + x1) / 2 * s, (y0 + y1) / 2 * s, (x1 - x0) / 2 * s, (y1 - y0) / 2 * s, 2 * s)
    cv.fill(screen, vgrad(y0 * s, y1 * s, hexc("#8fd3f4"), hexc("#d3eef9")))
    ground = inter(screen, below_curve(
        lambda x: (y1 - (y1 - y0) * 0.3) * s + 3 * s * math.sin(x / (9 * s)), 0.4))
    cv.fill(ground, hexc("#7cc36a"))
    return screen


def turn_phone():
    s = TURN_SCALE
    w, h = 240, 150
    cv = Canvas(w * s, h * s)
    phone(cv, 46, 88, 23, 42, s)
    screen = phone(cv, 180, 100, 46, 27, s)
    # The bridge a player builds: one rail between the banks of the level on its side.
    plank = rotate(rbox(180 * s, 104 * s, 22 * s, 3 * s, 1.5 * s), -8, 180 * s, 104 * s)
    cv.fill(inter(grow(plank, 1.5 * s), screen), RAIL_EDGE)
    cv.fill(inter(plank, screen), RAIL_WOOD)
    # A quarter turn over the top, from beside the upright phone's top to the one on its side:
    # the part of a circle above the chord between the two ends, a head on the right one.
    cx, cy, r = 126, 92, 52
    ax, bx = 84, 168
    ay = by = cy - math.sqrt(r * r - (bx - cx) ** 2)
    slope = (by - ay) / (bx - ax)
    chord = poly([(0, (ay - ax * slope) * s), (w * s, (ay + (w - ax) * slope) * s),
                  (w * s, (h + 40) * s), (0, (h + 40) * s)])
    arc = sub(ring(circle(cx * s, cy * s, r * s), 5 * s), chord)
    nx, ny = (bx - cx) / r, (by - cy) / r  # outward at the head
    tx, ty = -ny, nx  # onward, clockwise
    head = poly([((bx + 13 * nx - 3 * tx) * s, (by + 13 * ny - 3 * ty) * s),
                 ((bx - 13 * nx - 3 * tx) * s, (by - 13 * ny - 3 * ty) * s),
                 ((bx + 15 * tx) * s, (by + 15 * ty) * s)])
    blob(cv, union(arc, head), hexc("#f2b544"), INK, 3 * s)
    return cv


# ---------------------------------------------------------------- atlas


def pack(sizes, pads, width):
    """Shelf packing, tallest first; returns the top-left of each padded cell's content."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1] - 2 * pads[i], -sizes[i][0], i))
    places = [None] * len(sizes)
    x = y = shelf = 0
    for i in order:
        w, h = sizes[i]
        pad = pads[i]
        cw, ch = w + 2 * pad + GAP, h + 2 * pad + GAP
        if x + cw > width:
            x, y, shelf = 0, y + shelf, 0
        places[i] = (x + pad, y + pad)
        x += cw
        shelf = max(shelf, ch)
    return places, y + shelf


def pack_skyline(sizes, pads, width):
    """Tallest first, each cell as high up as it fits (then leftmost) on the outline of those
    placed before it: tighter than shelves when heights differ a lot. Same return as pack."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1] - 2 * pads[i], -sizes[i][0], i))
    places = [None] * len(sizes)
    skyline = [0] * width  # the lowest free row of each column
    for i in order:
        w, h = sizes[i]
        pad = pads[i]
        cw, ch = w + 2 * pad + GAP, h + 2 * pad + GAP
        assert cw <= width, "a region wider than the atlas"
        # A best cell starts where the outline steps, or ends just before a step.
        steps = [x for x in range(1, width) if skyline[x] != skyline[x - 1]]
        starts = {0, width - cw} | {x for x in steps if x + cw <= width}
        starts |= {x - cw for x in steps if x >= cw}
        y, x = min((max(skyline[x:x + cw]), x) for x in starts)
        skyline[x:x + cw] = [y + ch] * cw
        places[i] = (x + pad, y + pad)
    return places, max(skyline)


def to_byte(v):
    v = int(v * 255 + 0.5)
    return 0 if v < 0 else (255 if v > 255 else v)


def write_png(path, w, h, rgba):
    raw = bytearray()
    stride = w * 4
    for y in range(h):
        raw.append(0)
        raw.extend(rgba[y * stride:(y + 1) * stride])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- the page's icons
# The browser build's home-screen and tab icons (web/icons/), drawn from the atlas's own pieces:
# the coral car on a two-plank deck between two big pivots, over the meadow. They are files of
# their own, so the atlas keeps every region where it was.

ICON_DESIGN = 512  # the icons are laid out on a 512 px square and drawn at each size


class View:
    """Stands in for a Canvas: shapes given in a drawing's own pixels land on cv scaled by k from
    (ox, oy), kept inside clip (a shape in cv's pixels). A region's drawing (the car, a pivot)
    made with cv=View(...) is drawn at any size, as sharp as at its own."""

    def __init__(self, cv, k=1.0, ox=0.0, oy=0.0, clip=None):
        self.cv, self.k, self.ox, self.oy, self.clip = cv, k, ox, oy, clip

    def view(self, k, ox, oy):
        """A view inside this one: its origin at (ox, oy) of this view, k times its scale."""
        return View(self.cv, self.k * k, self.ox + self.k * ox, self.oy + self.k * oy, self.clip)

    def fill(self, shape, color, alpha=1.0):
        k, ox, oy = self.k, self.ox, self.oy
        f = shape.d
        x0, y0, x1, y1 = shape.box
        out = Shape(lambda x, y: k * f((x - ox) / k, (y - oy) / k),
                    (ox + k * x0, oy + k * y0, ox + k * x1, oy + k * y1))
        if callable(color):
            inner = color
            color = lambda x, y: inner((x - ox) / k, (y - oy) / k)
        self.cv.fill(inter(out, self.clip) if self.clip else out, color, alpha)


def icon_plank(v, x0, x1, y, half):
    """A deck element from x0 to x1 at row y in the rail region's look: wood in a dark edge,
    a lit top, grain and a bolt near each end."""
    mid, hw = (x0 + x1) / 2, (x1 - x0) / 2
    v.fill(rbox(mid, y, hw, half, 3), RAIL_EDGE)
    body = rbox(mid, y, hw - 2, half - 2.5, 2)
    v.fill(body, shaded(body, RAIL_WOOD, 0.22, 0.18))
    v.fill(rbox(mid, y - half * 0.55, hw - 6, 1.3, 1), WHITE, 0.3)
    for a, b, dy in ((0.15, 0.45, -2), (0.55, 0.9, 3)):
        v.fill(capsule(x0 + a * 2 * hw, y + dy, x0 + b * 2 * hw, y + dy + 0.6, 0.8), RAIL_EDGE, 0.35)


def draw_app_icon(size, maskable):
    """The game's icon at size px. Maskable: full bleed, the pieces within the middle 80 % a
    launcher's mask keeps; otherwise a rounded tile in a navy edge, its corners clear."""
    t = THEMES["meadow"]
    cv = Canvas(size, size)
    k = size / ICON_DESIGN
    d = ICON_DESIGN
    whole = View(cv, k)
    if not maskable:
        tile = rbox(d / 2, d / 2, d / 2 - 4, d / 2 - 4, 112)
        whole.fill(tile, INK)
        inside = grow(tile, -10)
        whole = View(cv, k, clip=Shape(lambda x, y: k * inside.d(x / k, y / k),
                                       tuple(k * c for c in inside.box)))
    sky_top, sky_mid, sky_low = art(t, "sky_top"), art(t, "sky_mid"), art(t, "sky_low")
    whole.fill(rbox(d / 2, d / 2, d, d),
               lambda x, y: mix(sky_top, sky_mid, y / 260) if y < 260 else mix(sky_mid, sky_low, (y - 260) / 140))
    r_cloud(t, whole.view(0.75, 40, 50))
    r_cloud(t, whole.view(0.45, 360, 118))
    r_hills_near(t, whole.view(1.0, 0, 196))
    # Below the hills, the valley's shade deepening towards the water, as behind a level's gap.
    near_low, valley_mid, valley_deep = (art(t, "hills_near_low"), art(t, "valley_mid"),
                                         art(t, "valley_deep"))
    whole.fill(rbox(d / 2, 324 + 100, d, 100),
               lambda x, y: mix(near_low, valley_mid, (y - 324) / 40) if y < 364
               else mix(valley_mid, valley_deep, (y - 364) / 140))
    # The gap: water between two banks of turf over soil.
    water = rbox(d / 2, 470 + 60, d, 60)
    whole.fill(grow(water, 3), art(t, "water_foam"))
    whole.fill(water, vgrad(470, d, art(t, "water"), art(t, "water_deep")))
    for x in (215, 300):
        whole.fill(capsule(x, 492, x + 24, 492, 1.5), WHITE, 0.35)
    for side in (-1, 1):
        cx = d / 2 + side * (d / 2 - 40)
        bank = rbox(cx, 440, 150, 100, 18)
        blob(whole, bank, vgrad(350, 540, art(t, "soil"), art(t, "soil_dark")), art(t, "soil_edge"), 3)
        turf = rbox(cx, 354, 152, 14, 12)
        blob(whole, turf, vgrad(340, 368, art(t, "turf_top"), art(t, "turf_low")), art(t, "turf_edge"), 3)
    # The pieces: a little larger on the tile, where no mask cuts the edge.
    grow_by = 1.0 if maskable else 1.1
    fg = whole.view(grow_by, d / 2 * (1 - grow_by), 270 * (1 - grow_by))
    deck_y, deck_half = 340, 13
    ends = (150, d - 150)
    icon_plank(fg, ends[0], d / 2, deck_y, deck_half)
    icon_plank(fg, d / 2, ends[1], deck_y, deck_half)
    car = VEHICLES[1]
    car_k = 1.3
    wheel_k = car["wheel_r"] / WHEEL_RADIUS["wheel"]
    car_y = deck_y - deck_half - car_k * (car["wheel_row"] + car["wheel_r"])
    body = fg.view(car_k, d / 2 - car_k * 90, car_y - car_k * 62)  # the region is 180x124
    r_car1(body)
    for side in (-1, 1):
        r_wheel(body.view(wheel_k, 90 + side * car["wheel_x"] - wheel_k * 36, 62 + car["wheel_row"] - wheel_k * 36))
    r_pivot_small(fg.view(1.3, d / 2 - 1.3 * 12, deck_y - 1.3 * 12))
    for x in ends:
        r_big_pivot(fg.view(1.25, x - 1.25 * 32, deck_y - 1.25 * 32))
    return cv


ICONS = [  # file, size, maskable
    ("icon-192.png", 192, False),
    ("icon-512.png", 512, False),
    ("icon-maskable-512.png", 512, True),
]


def canvas_bytes(cv):
    out = bytearray(cv.w * cv.h * 4)
    for i in range(cv.w * cv.h):
        out[4 * i] = to_byte(cv.r[i])
        out[4 * i + 1] = to_byte(cv.g[i])
        out[4 * i + 2] = to_byte(cv.b[i])
        out[4 * i + 3] = to_byte(cv.a[i])
    return out


def write_icons(folder="web/icons"):
    os.makedirs(folder, exist_ok=True)
    for name, size, maskable in ICONS:
        cv = draw_app_icon(size, maskable)
        write_png(os.path.join(folder, name), size, size, canvas_bytes(cv))


# The desktop's icons (packaging/icons/, installed into the hicolor theme by the Debian
# package): the page's tile at the sizes desktops look for, each drawn at its own size.
DESKTOP_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def write_desktop_icons(folder="packaging/icons"):
    os.makedirs(folder, exist_ok=True)
    for size in DESKTOP_ICON_SIZES:
        cv = draw_app_icon(size, False)
        write_png(os.path.join(folder, "quillmarsh-%d.png" % size), size, size, canvas_bytes(cv))


def write_canvas(path, cv):
    img = bytearray(cv.w * cv.h * 4)
    for i in range(cv.w * cv.h):
        img[i * 4:i * 4 + 4] = bytes((to_byte(cv.r[i]), to_byte(cv.g[i]), to_byte(cv.b[i]),
                                      to_byte(cv.a[i])))
    write_png(path, cv.w, cv.h, img)


def write_atlas(stem, groups, width):
    """Packs the groups of regions, each below the ones before, into assets/Sprites/<stem>.png
    and its table <stem>.json."""
    canvases, places, height = [], [], 0
    for group, packer in groups:
        drawn = []
        for name, fn in group:
            cv = fn()
            cv.bleed()
            drawn.append((name, cv))
        group_pads = [STRETCHED_PAD if name in STRETCHED else PAD for name, _ in drawn]
        at, used = packer([(cv.w, cv.h) for _, cv in drawn], group_pads, width)
        places += [(x, y + height) for x, y in at]
        canvases += drawn
        height = (height + used + 15) // 16 * 16  # the earlier image stays as it was
    pads = [STRETCHED_PAD if name in STRETCHED else PAD for name, _ in canvases]
    height = (height + 15) // 16 * 16
    assert height <= 2048, "the atlas outgrew 2048 px"
    img = bytearray(width * height * 4)
    table = {}
    for (name, cv), (px, py), pad in zip(canvases, places, pads):
        table[name] = {"rect": [px, py, cv.w, cv.h]}
        for y in range(-pad, cv.h + pad):
            sy = min(max(y, 0), cv.h - 1)
            for x in range(-pad, cv.w + pad):
                sx = min(max(x, 0), cv.w - 1)
                i = sy * cv.w + sx
                o = ((py + y) * width + px + x) * 4
                img[o] = to_byte(cv.r[i])
                img[o + 1] = to_byte(cv.g[i])
                img[o + 2] = to_byte(cv.b[i])
                img[o + 3] = to_byte(cv.a[i])
    os.makedirs("assets/Sprites", exist_ok=True)
    write_png("assets/Sprites/%s.png" % stem, width, height, img)
    with open("assets/Sprites/%s.json" % stem, "w") as f:
        json.dump({"image": "Sprites/%s.png" % stem,
                   "sprites": {k: table[k] for k in sorted(table)}}, f, indent=1)
        f.write("\n")


def main():
    write_atlas("Game", ((REGIONS, pack), (LATER_REGIONS, pack), (CAMPAIGN_REGIONS, pack_skyline),
                         # The services' and the run view's regions share one skyline: on shelves
                         # of their own they would outgrow 2048 px.
                         (SERVICE_REGIONS + RUN_REGIONS, pack_skyline)), ATLAS_WIDTH)
    write_atlas("Game2", ((SECOND_ATLAS_REGIONS, pack),), SECOND_ATLAS_WIDTH)
    write_canvas("assets/Sprites/TurnPhone.png", turn_phone())
    write_icons()
    write_desktop_icons()


if __name__ == "__main__":
    main()
