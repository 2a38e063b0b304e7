#!/usr/bin/env python3
"""Draws the save dialog's header picture, Disk-header.png (300 by 64 pixels), beside this script.

A strip of film running into a disk drive over a dark band, in the warm film tones of
Velmo's icon. Run the script again after changing the drawing and commit the PNG it writes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngwrite  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 300, 64
SAMPLES = 3  # per axis, for smooth edges


def rounded_box(x, y, left, top, right, bottom, radius):
    dx = max(left + radius - x, 0.0, x - (right - radius))
    dy = max(top + radius - y, 0.0, y - (bottom - radius))
    return dx * dx + dy * dy <= radius * radius and left <= x <= right and top <= y <= bottom


def shade(x, y):
    """Colour (r, g, b, a) at the point (x, y) in pixels."""
    if not rounded_box(x, y, 0.5, 0.5, WIDTH - 0.5, HEIGHT - 0.5, 10):
        return (0, 0, 0, 0)
    # The drive on the right: a brushed body, a slot and an amber light.
    if rounded_box(x, y, 214, 12, 286, 52, 6):
        if 222 <= x <= 262 and 28 <= y <= 33:
            return (24, 22, 20, 255)
        if math.hypot(x - 274, y - 41) < 3.2:
            return (240, 168, 60, 255)
        g = 178 + int(30 * (1 - (y - 12) / 40)) + int(6 * math.sin(x * 1.7))
        return (g, g - 4, g - 12, 255)
    # The film strip: sprocket holes on a dark amber base with frames.
    if 8 <= x <= 226 and 18 <= y <= 46:
        if y < 23 or y > 41:
            pitch = 9.0
            if abs(((x - 8) % pitch) - pitch / 2) < 2.2 and (19.5 < y < 21.5 or 43 < y < 45):
                return (236, 226, 204, 255)
            return (58, 40, 22, 255)
        frame = (x - 8) % 44
        if 3 < frame < 41:
            t = (x - 8) / 218
            glow = 1 - abs(y - 32) / 12
            return (int(150 + 80 * glow * (1 - t)), int(96 + 60 * glow * (1 - t)), int(40 + 20 * glow), 255)
        return (58, 40, 22, 255)
    # The band behind: charcoal falling to darker at the bottom.
    v = 58 - int(22 * y / HEIGHT)
    return (v, v - 2, v - 5, 255)


def main():
    pixels = bytearray(WIDTH * HEIGHT * 4)
    for py in range(HEIGHT):
        for px in range(WIDTH):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = shade(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            i = (py * WIDTH + px) * 4
            alpha = acc[3] / (SAMPLES * SAMPLES)
            for c in range(3):
                pixels[i + c] = int(acc[c] / acc[3]) if acc[3] else 0
            pixels[i + 3] = int(alpha + 0.5)
    pngwrite.write_flat(os.path.join(HERE, "Disk-header.png"), WIDTH, HEIGHT, pixels)


if __name__ == "__main__":
    main()
