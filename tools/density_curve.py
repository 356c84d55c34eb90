#!/usr/bin/env python3
"""Draws the campaign's difficulty curve, docs/density.svg, from the output of
`quillmarsh validate --density K --seed S` (a file, or standard input): each level's share of
random designs that completed, on a log axis, coloured by backdrop, with the curve's marks
(20 % for the first levels, 2 % by Level 15, 0.2 % for the last five). A level where no design
completed is drawn hollow at 1/K, the most it can be.

  python3 tools/density_curve.py density.txt [--out docs/density.svg]"""

import argparse
import math
import re
import sys

ROW = re.compile(r"^Level(\d+)\s+(\d+)\s+(\d+)\s+([\d.]+) %")
BACKDROPS = [(1, 10, "#7cb342", "meadow"), (11, 20, "#e08a3c", "canyon"),
             (21, 30, "#5c8fd6", "winter")]
MARKS = [(20, "20 %"), (2, "2 %"), (0.2, "0.2 %")]
W, H = 760, 330
LEFT, RIGHT, TOP, BOTTOM = 64, 16, 34, 46
LOW, HIGH = 0.01, 100.0  # per cent, the axis' ends


def read(lines):
    rows = []
    for line in lines:
        m = ROW.match(line)
        if m:
            rows.append((int(m.group(1)), int(m.group(2)), int(m.group(3)), float(m.group(4))))
    return rows


def y_of(percent):
    t = (math.log10(max(percent, LOW)) - math.log10(LOW)) / (math.log10(HIGH) - math.log10(LOW))
    return TOP + (1 - t) * (H - TOP - BOTTOM)


def colour(level):
    return next((c for a, b, c, _ in BACKDROPS if a <= level <= b), "#888888")


def svg(rows):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
           'font-family="sans-serif" font-size="12">' % (W, H),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="20" font-size="14">Solution density per level: the share of random '
           'designs that complete (log axis)</text>' % LEFT]
    for k in range(int(math.log10(LOW)), int(math.log10(HIGH)) + 1):
        p = 10.0 ** k
        y = y_of(p)
        out.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#e4e4e4"/>' %
                   (LEFT, W - RIGHT, y, y))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%s %%</text>' %
                   (LEFT - 6, y + 4, ("%g" % p)))
    for p, label in MARKS:
        y = y_of(p)
        out.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#c0392b" '
                   'stroke-dasharray="4 3"/>' % (LEFT, W - RIGHT, y, y))
        out.append('<text x="%d" y="%.1f" fill="#c0392b" text-anchor="end">%s</text>' %
                   (W - RIGHT - 2, y - 3, label))
    if rows:
        count = max(r[0] for r in rows)
        step = (W - LEFT - RIGHT) / count
        points, dots = [], []
        for level, designs, completed, percent in rows:
            x = LEFT + (level - 0.5) * step
            if completed:
                y = y_of(percent)
                dots.append('<circle cx="%.1f" cy="%.1f" r="4.5" fill="%s"/>' % (x, y, colour(level)))
            else:
                y = y_of(100.0 / designs)
                dots.append('<circle cx="%.1f" cy="%.1f" r="4" fill="white" stroke="%s" '
                            'stroke-width="1.6"/>' % (x, y, colour(level)))
            points.append("%.1f,%.1f" % (x, y))
            if level % 5 == 0 or level == 1:
                out.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' %
                           (x, H - BOTTOM + 16, level))
        out.append('<polyline points="%s" fill="none" stroke="#999" stroke-width="1"/>' %
                   " ".join(points))
        out.extend(dots)
        designs = rows[0][1]
        out.append('<text x="%d" y="%d">level (%d designs each; hollow: none completed)</text>' %
                   (LEFT, H - 10, designs))
    x = W - RIGHT - 230
    for i, (_, _, c, name) in enumerate(BACKDROPS):
        out.append('<circle cx="%d" cy="%d" r="4.5" fill="%s"/><text x="%d" y="%d">%s</text>' %
                   (x + i * 78, H - 14, c, x + i * 78 + 8, H - 10, name))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("input", nargs="?", help="validate --density's output (default: stdin)")
    p.add_argument("--out", default="docs/density.svg")
    a = p.parse_args()
    lines = open(a.input, encoding="utf-8") if a.input else sys.stdin
    rows = read(lines)
    if not rows:
        sys.exit("density_curve.py: no level rows in the input (expected validate --density's)")
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(svg(rows))


if __name__ == "__main__":
    main()
