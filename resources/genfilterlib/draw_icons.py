#!/usr/bin/env python3
"""Draws the filter dialog's small control icons as PNG files beside this script.

The icons are plain pixel drawings made for Velmo; run the script again after
changing a drawing and commit the PNG files it writes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import pngwrite  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


def write_png(name, pixels):
    pngwrite.write_rows(os.path.join(HERE, name), pixels)


def canvas(size):
    return [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]


def menu_arrow():
    # Three colour dots above a small down-pointing triangle: "choose a colour".
    img = canvas(16)
    dots = [((2, 3), (200, 40, 40)), ((7, 3), (40, 160, 60)), ((12, 3), (40, 80, 200))]
    for (cx, cy), rgb in dots:
        for y in range(cy - 1, cy + 2):
            for x in range(cx - 1, cx + 2):
                img[y][x] = rgb + (255,)
    for row in range(5):
        for x in range(4 + row, 12 - row):
            img[8 + row][x] = (50, 50, 50, 255)
    return img


def eyedropper():
    # A pipette lying from the upper right to the lower left, its tip at (0, 15).
    img = canvas(16)
    outline = (30, 30, 30, 255)
    glass = (170, 200, 230, 255)
    bulb = (60, 60, 60, 255)
    for i in range(16):
        x, y = i, 15 - i
        if i < 2:
            img[y][x] = outline
        elif i < 10:
            img[y][x] = glass
            for dx, dy in ((1, 0), (0, -1), (-1, 0), (0, 1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < 16 and 0 <= ny < 16 and img[ny][nx][3] == 0:
                    img[ny][nx] = outline
        else:
            for dy in range(-1, 2):
                for dx in range(-1, 2):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < 16 and 0 <= ny < 16:
                        img[ny][nx] = bulb
    return img


def eyedropper_level(liquid):
    # The tone curve editor's black, grey and white point pipettes: the same
    # pipette, its glass filled with the tone it picks.
    glass = (170, 200, 230, 255)
    return [[liquid + (255,) if px == glass else px for px in row] for row in eyedropper()]


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    write_png("color_picker_menu_16_normal.png", menu_arrow())
    write_png("eyedropper_16_normal.png", eyedropper())
    write_png("eyedropper_black_16_normal.png", eyedropper_level((0, 0, 0)))
    write_png("eyedropper_gray_16_normal.png", eyedropper_level((128, 128, 128)))
    write_png("eyedropper_white_16_normal.png", eyedropper_level((255, 255, 255)))
