#!/usr/bin/env python3
"""Draws the filter dialog's own pictures as PNG files into icons/.

The placeholder for photo thumbnails, the help button and the zoom actions;
plain pixel drawings made for Velmo. Run again after changing a drawing and
commit the PNG files it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngwrite  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")

NORMAL = (70, 70, 74)
ACTIVE = (30, 110, 200)


def write_png(name, pixels):
    pngwrite.write_rows(os.path.join(HERE, name), pixels)


def canvas(size):
    return [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]


def blend(img, x, y, rgb, coverage):
    if not (0 <= x < len(img[0]) and 0 <= y < len(img)) or coverage <= 0:
        return
    coverage = min(1.0, coverage)
    r, g, b, a = img[y][x]
    na = coverage + (a / 255.0) * (1 - coverage)
    if na <= 0:
        return
    mix = [int(round((c * coverage + o * (a / 255.0) * (1 - coverage)) / na)) for c, o in zip(rgb, (r, g, b))]
    img[y][x] = (mix[0], mix[1], mix[2], int(round(na * 255)))


def ring(img, cx, cy, radius, width, rgb):
    # Four by four samples per pixel for soft edges.
    for y in range(len(img)):
        for x in range(len(img[0])):
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    d = math.hypot(x + (sx + 0.5) / 4 - cx, y + (sy + 0.5) / 4 - cy)
                    hits += abs(d - radius) <= width / 2
            blend(img, x, y, rgb, hits / 16)


def segment(img, x0, y0, x1, y1, width, rgb):
    length = math.hypot(x1 - x0, y1 - y0)
    for y in range(len(img)):
        for x in range(len(img[0])):
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    t = 0 if length == 0 else max(0, min(1, ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / length ** 2))
                    d = math.hypot(px - (x0 + t * (x1 - x0)), py - (y0 + t * (y1 - y0)))
                    hits += d <= width / 2
            blend(img, x, y, rgb, hits / 16)


def help_icon(rgb):
    # A question mark inside a ring.
    img = canvas(24)
    ring(img, 12, 12, 10, 2.0, rgb)
    arc = [(12 + 4 * math.cos(math.radians(a)), 9.5 + 3.5 * math.sin(math.radians(a))) for a in range(200, 361, 20)]
    arc += [(15.2, 12.0), (12.6, 13.6)]
    for (ax, ay), (bx, by) in zip(arc, arc[1:]):
        segment(img, ax, ay, bx, by, 2.2, rgb)
    segment(img, 12.4, 13.6, 12.4, 15.0, 2.2, rgb)
    segment(img, 12.4, 18.0, 12.4, 18.2, 2.6, rgb)
    return img


def magnifier(rgb, plus):
    # A lens with a handle down to the right, and a plus or minus sign in it.
    img = canvas(24)
    ring(img, 10, 10, 6.5, 2.0, rgb)
    segment(img, 14.8, 14.8, 21, 21, 3.2, rgb)
    segment(img, 7, 10, 13, 10, 1.8, rgb)
    if plus:
        segment(img, 10, 7, 10, 13, 1.8, rgb)
    return img


def transparent():
    # Wholly transparent: a photo without a thumbnail yet shows its cell, and
    # the main window's strips lay their own backdrop under it.
    return canvas(64)


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    write_png("transparent.png", transparent())
    for mode, rgb in (("normal", NORMAL), ("active", ACTIVE)):
        write_png("help_24_%s.png" % mode, help_icon(rgb))
        write_png("magnifying_glass_zoom_in_24_%s.png" % mode, magnifier(rgb, True))
        write_png("magnifying_glass_zoom_out_24_%s.png" % mode, magnifier(rgb, False))
