"""Writes 8-bit RGBA pixels as a PNG file, for the scripts that draw the
program's pictures; no imaging package is needed to run them."""
import os
import struct
import zlib


def _chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _write(path, width, height, rows):
    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += _chunk(b"IDAT", zlib.compress(raw, 9))
    png += _chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def write_rows(path, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    _write(path, len(pixels[0]), len(pixels),
           [bytes(v for px in row for v in px) for row in pixels])


def write_flat(path, width, height, pixels):
    """pixels: r, g, b, a values of every pixel, row after row."""
    stride = width * 4
    _write(path, width, height, [bytes(pixels[y * stride:(y + 1) * stride]) for y in range(height)])
