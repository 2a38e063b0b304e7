#!/usr/bin/env python3
"""Draws Velmo's application icon as PNG files (16, 24, 48 and 128 pixels) beside this script.

A lens in warm film tones on a dark rounded square framed by sprocket holes; made for
Velmo. Run the script again after changing the drawing and commit the PNG files it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngwrite  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
SAMPLES = 4  # per axis, for smooth edges


def shade(u, v):
    """Colour (r, g, b, a) at the point (u, v) of the unit square, 0..1 each."""
    # Rounded square body.
    r = 0.16
    dx = max(abs(u - 0.5) - (0.5 - r), 0.0)
    dy = max(abs(v - 0.5) - (0.5 - r), 0.0)
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    # Sprocket holes along the top and bottom edges.
    for edge in (0.09, 0.91):
        if abs(v - edge) < 0.04:
            pitch = 1.0 / 6.0
            if abs(((u - pitch / 2) % pitch) - pitch / 2) < 0.035 and 0.1 < u < 0.9:
                return (236, 226, 204, 255)
    # The lens: amber rim, dark glass with a warm glow and a highlight.
    d = math.hypot(u - 0.5, v - 0.5)
    if d < 0.30:
        if d > 0.25:
            return (222, 150, 52, 255)
        glow = max(0.0, 1.0 - math.hypot(u - 0.56, v - 0.58) / 0.25)
        if math.hypot(u - 0.43, v - 0.41) < 0.055:
            return (250, 240, 220, 255)
        return (int(40 + 150 * glow), int(30 + 70 * glow), int(36 + 20 * glow), 255)
    return (38, 36, 42, 255)


def draw(size):
    pixels = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shade((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    for i in range(3):
                        acc[i] += c[i] * c[3]
                    acc[3] += c[3]
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            o = (y * size + x) * 4
            if acc[3]:
                for i in range(3):
                    pixels[o + i] = int(acc[i] / acc[3] + 0.5)
            pixels[o + 3] = int(alpha + 0.5)
    return pixels


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for size in (16, 24, 48, 128):
        pngwrite.write_flat(os.path.join(HERE, "app_%d.png" % size), size, size, draw(size))
