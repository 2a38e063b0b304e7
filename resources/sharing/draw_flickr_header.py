#!/usr/bin/env python3
"""Draws the Flickr dialog's header picture, Flickr-header.png (300 by 64 pixels), beside this script.

A photo frame rising on an arrow into a cloud over a dark band, in the warm film tones of
Velmo's icon. Run the script again after changing the drawing and commit the PNG it writes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngwrite  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 300, 64
SAMPLES = 3  # per axis, for smooth edges


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The colour of the point (x, y) in pixel units, as (r, g, b, a)."""
    # Cloud: three circles and a flat base, on the right.
    cloud = (in_circle(x, y, 215, 36, 14) or in_circle(x, y, 236, 26, 18)
             or in_circle(x, y, 258, 36, 13) or (215 <= x <= 258 and 30 <= y <= 49))
    if cloud:
        return (244, 236, 222, 255)
    # Arrow from the photo to the cloud.
    if 120 <= x <= 180 and 30 <= y <= 34:
        return (232, 150, 60, 255)
    if 180 <= x <= 196 and abs(y - 32) <= (196 - x) * 0.6:
        return (232, 150, 60, 255)
    # Photo: a light frame with a warm picture inside.
    if 52 <= x <= 108 and 12 <= y <= 52:
        if 57 <= x <= 103 and 17 <= y <= 47:
            t = (y - 17) / 30.0
            if in_circle(x, y, 90, 26, 5):
                return (255, 220, 140, 255)
            if y > 40 - (x - 57) * 0.25:
                return (120, 80, 50, 255)
            return (int(210 - 60 * t), int(120 - 30 * t), int(70 + 30 * t), 255)
        return (236, 228, 214, 255)
    # The band: dark, a little lighter in the middle.
    shade = 40 + int(14 * (1 - abs(y - 32) / 32.0))
    return (shade, shade - 6, shade - 10, 255)


def main():
    pixels = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    for i in range(4):
                        acc[i] += c[i]
            pixels.extend(int(v / (SAMPLES * SAMPLES) + 0.5) for v in acc)
    pngwrite.write_flat(os.path.join(HERE, "Flickr-header.png"), WIDTH, HEIGHT, pixels)


if __name__ == "__main__":
    main()
