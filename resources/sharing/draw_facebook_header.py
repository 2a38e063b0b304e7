#!/usr/bin/env python3
# Draws FB-header.png, the Facebook dialog's 300 x 64 header band; the dialog
# writes the product's name over it.
import struct
import zlib

WIDTH, HEIGHT = 300, 64


def chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data +
            struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))


rows = b''
for y in range(HEIGHT):
    colour = bytes((0x2d, 0x44, 0x73)) if y >= 60 else bytes((0x3b, 0x59, 0x98))
    rows += b'\0' + colour * WIDTH
png = (b'\x89PNG\r\n\x1a\n' +
       chunk(b'IHDR', struct.pack('>IIBBBBB', WIDTH, HEIGHT, 8, 2, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
with open('FB-header.png', 'wb') as f:
    f.write(png)
