#!/usr/bin/env python3
"""Draws the preview's pictures as PNG files beside this script: the corner of
the photo's drop shadow and the three tool cursors.

The pictures are plain pixel drawings made for Velmo; run the script again after
changing a drawing and commit the PNG files it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngwrite  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Gray of the shadow 1 .. 14 pixels away from the photo; the scene draws the
# straight edges with the same levels.
SHADOW = [144, 151, 157, 163, 168, 173, 177, 180, 183, 185, 187, 188, 189, 190]


def write_png(name, pixels):
    pngwrite.write_rows(os.path.join(HERE, name), pixels)


def canvas(size):
    return [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]


def shadow_level(distance):
    # The table's gray at a fractional distance, fading out past its end.
    if distance <= 1:
        return SHADOW[0], 255
    if distance >= len(SHADOW) + 1:
        return SHADOW[-1], 0
    if distance > len(SHADOW):
        return SHADOW[-1], int(round(255 * (len(SHADOW) + 1 - distance)))
    low = int(math.floor(distance))
    f = distance - low
    g = SHADOW[low - 1] * (1 - f) + SHADOW[min(low, len(SHADOW) - 1)] * f
    return int(round(g)), 255


def corner():
    # The bottom-right corner, 30 x 30: the photo's last pixel at (14, 14).
    # The straight shadows run on beside the photo's edges and meet in a
    # quarter circle around its corner.
    img = canvas(30)
    for y in range(30):
        for x in range(30):
            dx, dy = x - 14, y - 14
            if dx <= 0 and dy <= 0:
                continue
            if dx <= 0:
                distance = dy
            elif dy <= 0:
                distance = dx
            else:
                distance = math.hypot(dx, dy)
            g, a = shadow_level(distance)
            img[y][x] = (g, g, g, a)
    return img


def magnifier(sign):
    # A lens around the hot spot (6, 5) with a handle to the lower right and a
    # plus or minus sign in the glass.
    img = canvas(16)
    ink = (20, 20, 20, 255)
    glass = (235, 240, 250, 200)
    cx, cy = 6, 5
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - cx, y - cy)
            if d <= 3.6:
                img[y][x] = glass
            elif d <= 5.0:
                img[y][x] = ink
    for i in range(5):
        for w in (0, 1):
            x, y = 9 + i + w, 9 + i
            if x < 16 and y < 16:
                img[y][x] = ink
    for d in range(-2, 3):
        img[cy][cx + d] = ink
        if sign == "+":
            img[cy + d][cx] = ink
    return img


def arrow():
    # Four arrow heads around the hot spot at the centre: the pointer of the
    # tool that hands clicks to the controls shown over the photo.
    img = canvas(16)
    ink = (20, 20, 20, 255)
    white = (255, 255, 255, 255)
    c = 8
    for d in range(-6, 7):
        img[c][c + d] = ink
        img[c + d][c] = ink
    for step in range(1, 4):
        for t in range(-step + 1, step):
            for x, y in ((c - 7 + step, c + t), (c + 7 - step, c + t),
                         (c + t, c - 7 + step), (c + t, c + 7 - step)):
                img[y][x] = ink
    for y in range(16):
        for x in range(16):
            if img[y][x][3] == 0:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < 16 and 0 <= ny < 16 and img[ny][nx] == ink:
                        img[y][x] = white
                        break
    return img


if __name__ == "__main__":
    write_png("corner.png", corner())
    write_png("cursors/magnifying_glass_zoom_in_16_cursor.png", magnifier("+"))
    write_png("cursors/magnifying_glass_zoom_out_16_cursor.png", magnifier("-"))
    write_png("cursors/arrow_16_cursor.png", arrow())
