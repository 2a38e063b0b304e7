#!/usr/bin/env python3
"""Writes the layer pictures bench/layer_header_speed.sh times: small
pictures made as large as a layer picture may be with what their walks
must step over one piece at a time. Each file is valid for libjpeg and
libpng; only a file missing from the folder is made.

    hostile_files.py <folder> <base.jpg> <base.png> <base.gif> [name...]
"""
import os
import struct
import sys
import zlib

BLOCK = 1 << 22


def write_repeated(out, piece, count):
    """Writes piece count times, a few MB at a time."""
    per_block = max(1, BLOCK // len(piece))
    block = piece * per_block
    while count >= per_block:
        out.write(block)
        count -= per_block
    out.write(piece * count)


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


def exif(orientation):
    """A little-endian TIFF block whose first directory holds the orientation."""
    return (b'II*\x00' + struct.pack('<I', 8) + struct.pack('<H', 1) +
            struct.pack('<HHIHH', 0x0112, 3, 1, orientation, 0) + struct.pack('<I', 0))


def jpeg_fill(base, out, count):
    """0xFF fill bytes after SOI, which a marker may be preceded by."""
    out.write(base[:2])
    write_repeated(out, b'\xff', count)
    out.write(base[2:])


def jpeg_segments(base, out, segment, count):
    out.write(base[:2])
    write_repeated(out, segment, count)
    out.write(base[2:])


def png_chunks(base, out, before, after):
    """Empty private chunks before the pixels and after them."""
    idat = base.index(b'IDAT') - 4
    iend = base.index(b'IEND') - 4
    private = chunk(b'prVt', b'')
    out.write(base[:idat])
    write_repeated(out, private, before)
    out.write(base[idat:iend])
    write_repeated(out, private, after)
    out.write(base[iend:])


def png_exif(base, out, size):
    """An eXIf chunk of size bytes: the orientation, then zeros."""
    idat = base.index(b'IDAT') - 4
    head = exif(6)
    out.write(base[:idat])
    out.write(struct.pack('>I', size) + b'eXIf')
    crc = zlib.crc32(b'eXIf' + head)
    out.write(head)
    zeros = bytes(BLOCK)
    left = size - len(head)
    while left > 0:
        piece = zeros[:min(left, BLOCK)]
        crc = zlib.crc32(piece, crc)
        out.write(piece)
        left -= len(piece)
    out.write(struct.pack('>I', crc))
    out.write(base[idat:])


def gif_extensions(base, out, label, count):
    """Empty extensions (introducer, label, terminator) before the first
    image."""
    screen = base[10]
    at = 13 + (3 << ((screen & 7) + 1) if screen & 0x80 else 0)
    out.write(base[:at])
    write_repeated(out, b'\x21' + label + b'\x00', count)
    out.write(base[at:])


MIB = 1 << 20
EXIF_APP1 = b'Exif\x00\x00' + exif(6)
FILES = {
    'jpeg-fill-1m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, MIB),
    'jpeg-fill-16m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, 16 * MIB),
    'jpeg-fill-64m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, 64 * MIB),
    # As large as a layer picture may be, 256 MiB, less the picture.
    'jpeg-fill-256m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, 256 * MIB - len(b['jpg'])),
    'jpeg-app2-67m.jpg': lambda b, o: jpeg_segments(b['jpg'], o, b'\xff\xe2\x00\x02', 67_000_000),
    'jpeg-exif-1m.jpg': lambda b, o: jpeg_segments(
        b['jpg'], o, b'\xff\xe1' + struct.pack('>H', len(EXIF_APP1) + 2) + EXIF_APP1, 1_000_000),
    'png-chunks-22m.png': lambda b, o: png_chunks(b['png'], o, 22_000_000, 0),
    'png-after-1.4m.png': lambda b, o: png_chunks(b['png'], o, 0, 1_400_000),
    'png-exif-1m.png': lambda b, o: png_exif(b['png'], o, MIB),
    'png-exif-10m.png': lambda b, o: png_exif(b['png'], o, 10 * MIB),
    'png-exif-210m.png': lambda b, o: png_exif(b['png'], o, 210 * MIB),
    # Application extensions, which Qt's GIF reader refuses bare, and
    # comments, which it takes.
    'gif-extensions-85m.gif': lambda b, o: gif_extensions(b['gif'], o, b'\xff', 85 * MIB),
    'gif-comments-85m.gif': lambda b, o: gif_extensions(b['gif'], o, b'\xfe', 85 * MIB),
}


def main():
    folder, jpg, png, gif = sys.argv[1:5]
    names = sys.argv[5:] or list(FILES)
    bases = {}
    for kind, path in (('jpg', jpg), ('png', png), ('gif', gif)):
        with open(path, 'rb') as f:
            bases[kind] = f.read()
    for name in names:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            continue
        with open(path + '.part', 'wb') as out:
            FILES[name](bases, out)
        os.replace(path + '.part', path)
        print(name, os.path.getsize(path))


if __name__ == '__main__':
    main()
