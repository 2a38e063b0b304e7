#!/usr/bin/env python3
"""Draws the filter dialog's tool-bar icons and the thumbnail strip's base
textures as PNG files in icons/ beside this script.

The pictures are plain pixel drawings made for Velmo; run the script again after
changing a drawing and commit the PNG files it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngwrite  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


def write_png(name, pixels):
    pngwrite.write_rows(os.path.join(HERE, name), pixels)


def canvas(size, fill=(0, 0, 0, 0)):
    return [[fill for _ in range(size)] for _ in range(size)]


def blend(dst, rgb, coverage):
    """Lays rgb over the pixel with the given coverage (0..1)."""
    if coverage <= 0:
        return dst
    a = min(1.0, coverage)
    r0, g0, b0, a0 = dst
    a0 /= 255.0
    out_a = a + a0 * (1 - a)
    if out_a <= 0:
        return (0, 0, 0, 0)
    mix = [(c * a + d * a0 * (1 - a)) / out_a for c, d in zip(rgb, (r0, g0, b0))]
    return tuple(int(round(v)) for v in mix) + (int(round(out_a * 255)),)


def paint(img, inside, rgb, samples=4):
    """Paints rgb wherever inside(x, y) holds, with supersampled edges."""
    size = len(img)
    step = 1.0 / samples
    for y in range(size):
        for x in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                        hits += 1
            if hits:
                img[y][x] = blend(img[y][x], rgb, hits / (samples * samples))
    return img


INK = (45, 45, 48)
ACTIVE = (30, 110, 210)


def rounded_box(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def hand(colour):
    # An open hand, palm down the middle, four fingers up and the thumb aside.
    img = canvas(24)
    parts = [rounded_box(6, 11, 18, 21, 3)]
    for i, top in enumerate((5, 3, 3, 5)):
        x = 6.2 + i * 3.0
        parts.append(rounded_box(x, top, x + 2.4, 14, 1.2))
    parts.append(lambda x, y: (x - 5) ** 2 / 2.0 + (y - 14) ** 2 / 10.0 <= 2.2 and x < 8 and y > 9)
    outline = lambda x, y: any(p(x, y) for p in parts)
    paint(img, outline, colour)
    fill = [rounded_box(7.2, 12.2, 16.8, 19.8, 2)]
    for i, top in enumerate((5, 3, 3, 5)):
        x = 6.9 + i * 3.0
        fill.append(rounded_box(x, top + 0.9, x + 1.0, 13, 0.5))
    paint(img, lambda x, y: any(p(x, y) for p in fill), (250, 250, 250))
    return img


def magnifier(colour, sign=None):
    img = canvas(24)
    cx, cy, r = 10, 10, 6.5
    ring = lambda x, y: r - 1.8 <= math.hypot(x - cx, y - cy) <= r
    paint(img, lambda x, y: math.hypot(x - cx, y - cy) < r - 1.8, (225, 235, 245))
    paint(img, ring, colour)

    def handle(x, y):
        # A thick bar from the ring towards the lower right.
        t = ((x - 14.5) + (y - 14.5)) / 2
        d = abs((x - 14.5) - (y - 14.5)) / math.sqrt(2)
        return 0 <= t <= 6 and d <= 1.8

    paint(img, handle, colour)
    if sign:
        paint(img, lambda x, y: 7 <= x <= 13 and 9.2 <= y <= 10.8, colour)
        if sign == "+":
            paint(img, lambda x, y: 9.2 <= x <= 10.8 and 7 <= y <= 13, colour)
    return img


def in_preview(colour):
    # A cross-hair over a small slider knob: adjusting inside the picture.
    img = canvas(24)
    paint(img, lambda x, y: 11.2 <= x <= 12.8 and 2 <= y <= 22, colour)
    paint(img, lambda x, y: 2 <= x <= 22 and 11.2 <= y <= 12.8, colour)
    paint(img, lambda x, y: 3.5 <= math.hypot(x - 12, y - 12) <= 5, colour)
    paint(img, lambda x, y: math.hypot(x - 12, y - 12) < 2.2, (240, 150, 40))
    return img


def split(original_side):
    # The frame of a photo, one half grey (the unprocessed photo), the other
    # warm (the processed one), with the dividing line between them.
    img = canvas(24)
    paint(img, rounded_box(2, 4, 22, 20, 1.5), INK)
    warm = (235, 150, 60)
    grey = (170, 170, 170)

    def half(x, y):
        return {
            "top": y < 12,
            "bottom": y >= 12,
            "left": x < 12,
            "right": x >= 12,
            None: False,
        }[original_side]

    paint(img, lambda x, y: 3.3 <= x <= 20.7 and 5.3 <= y <= 18.7 and not half(x, y), warm)
    paint(img, lambda x, y: 3.3 <= x <= 20.7 and 5.3 <= y <= 18.7 and half(x, y), grey)
    if original_side in ("top", "bottom"):
        paint(img, lambda x, y: 2 <= x <= 22 and 11.4 <= y <= 12.6, (255, 255, 255))
    elif original_side in ("left", "right"):
        paint(img, lambda x, y: 11.4 <= x <= 12.6 and 4 <= y <= 20, (255, 255, 255))
    return img


def base_texture(size, top, bottom, rim, rim_width):
    # A soft vertical gradient with a rim; the strip stretches it under each photo.
    img = []
    for y in range(size):
        f = y / (size - 1)
        row_colour = tuple(int(round(t + (b - t) * f)) for t, b in zip(top, bottom))
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            if edge < rim_width:
                row.append(rim + (255,))
            else:
                row.append(row_colour + (255,))
        img.append(row)
    return img


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    write_png("hand_24_normal.png", hand(INK))
    write_png("hand_24_active.png", hand(ACTIVE))
    write_png("magnifying_glass_24_normal.png", magnifier(INK))
    write_png("magnifying_glass_24_active.png", magnifier(ACTIVE))
    write_png("inpreview_24_normal.png", in_preview(INK))
    write_png("inpreview_24_active.png", in_preview(ACTIVE))
    write_png("split_none_24_normal.png", split(None))
    write_png("split_horizontal_AB_24_normal.png", split("top"))
    write_png("split_vertical_BA_24_normal.png", split("left"))
    write_png("split_horizontal_BA_24_normal.png", split("bottom"))
    write_png("split_vertical_AB_24_normal.png", split("right"))
    write_png("BatchThumbnailBase_Normal.png",
              base_texture(500, (74, 74, 78), (52, 52, 56), (40, 40, 44), 8))
    write_png("BatchThumbnailBase_Selected.png",
              base_texture(500, (70, 130, 200), (40, 90, 160), (235, 200, 60), 24))
