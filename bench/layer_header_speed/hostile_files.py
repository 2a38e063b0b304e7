#!/usr/bin/env python3
"""Writes the layer pictures bench/layer_header_speed.sh times: small
pictures made as large as a layer picture may be (256,000,000 bytes) with
what their walks must step over one piece at a time. Each file is valid for libjpeg and
libpng; only a file missing from the folder is made.

    hostile_files.py <folder> <base.jpg> <base.png> <base.gif> <cmyk.jpg> [name...]

cmyk.jpg is a progressive CMYK JPEG of 6000x6000 pixels.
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


def jpeg_repeated_scan(base, out, count):
    """The first AC scan (its SOS segment and data) of a progressive JPEG
    repeated count times in place of once: every scan passes over every
    block."""
    at = 2
    while True:
        marker = base[at + 1]
        length = struct.unpack('>H', base[at + 2:at + 4])[0]
        end = at + 2 + length
        if marker == 0xDA:
            # The data runs to the first marker that is no stuffed byte or
            # restart.
            data = end
            while not (base[data] == 0xFF and base[data + 1] != 0 and
                       not 0xD0 <= base[data + 1] <= 0xD7):
                data += 1
            spectral_start = base[at + 5 + 2 * base[at + 4]]
            if spectral_start > 0:
                out.write(base[:at])
                write_repeated(out, base[at:data], count)
                out.write(base[data:])
                return
            end = data
        at = end


def png_claiming(base, out, claim):
    """An iTXt chunk after the header whose length claims more bytes than
    the file holds: the rest of the picture is all it has."""
    after_header = 8 + 25
    out.write(base[:after_header])
    out.write(struct.pack('>I', claim) + b'iTXt' + b'XML:com.adobe.xmp\0\0\0\0\0')
    out.write(base[after_header:])


def bmp_rle8_deltas(out, width, height, count):
    """An 8-bit RLE bitmap of gray rows led by count escapes that move by
    nothing (a delta of 0, 0)."""
    rows = bytearray()
    for y in range(height):
        for x in range(0, width, 128):
            rows += bytes((min(128, width - x), (x + y) & 255))
        rows += b'\0\0'
    rows += b'\0\1'
    start = 14 + 40 + 256 * 4
    size = start + 4 * count + len(rows)
    out.write(b'BM' + struct.pack('<IHHI', size, 0, 0, start))
    out.write(struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 1, size - start, 2835, 2835,
                          256, 0))
    out.write(b''.join(struct.pack('<I', i * 0x010101) for i in range(256)))
    write_repeated(out, b'\0\2\0\0', count)
    out.write(rows)


def png_xmp_elements(base, out, prefixes, size):
    """An XMP packet in PNG's XMP chunk whose description declares many
    prefixes, then holds size bytes of empty elements of the last."""
    head = ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
            'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
            'rdf:about=""' + ''.join(' xmlns:p%d="http://example.com/%d/"' % (i, i)
                                     for i in range(prefixes)) + '>').encode()
    element = ('<p%d:e/>' % (prefixes - 1)).encode()
    count = size // len(element)
    tail = b'</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>'
    key = b'XML:com.adobe.xmp\0\0\0\0\0'
    length = len(key) + len(head) + count * len(element) + len(tail)
    idat = base.index(b'IDAT') - 4
    out.write(base[:idat])
    out.write(struct.pack('>I', length) + b'iTXt')
    crc = zlib.crc32(b'iTXt' + key + head)
    out.write(key + head)
    per_block = max(1, BLOCK // len(element))
    block = element * per_block
    left = count
    while left > 0:
        piece = block if left >= per_block else element * left
        crc = zlib.crc32(piece, crc)
        out.write(piece)
        left -= len(piece) // len(element)
    out.write(tail + struct.pack('>I', zlib.crc32(tail, crc)))
    out.write(base[idat:])


def gif_frames(base, out, count):
    """count frames of one pixel, each led by a graphic control extension,
    before the picture's own."""
    screen = base[10]
    at = 13 + (3 << ((screen & 7) + 1) if screen & 0x80 else 0)
    frame = (b'\x21\xf9\x04\x00\x00\x00\x00\x00' + b'\x2c' + struct.pack('<HHHH', 0, 0, 1, 1) +
             b'\x00' + b'\x02\x02\x44\x01\x00')
    out.write(base[:at])
    write_repeated(out, frame, count)
    out.write(base[at:])


class LzwCodes:
    """LZW codes packed as a GIF's decoder reads them, each as wide as the
    decoder's table then needs."""

    def __init__(self, size):
        self.size, self.width, self.next, self.first = size, size + 1, 0, True
        self.bits = self.count = 0
        self.out = bytearray()

    def put(self, code):
        self.bits |= code << self.count
        self.count += self.width
        while self.count >= 8:
            self.out.append(self.bits & 255)
            self.bits >>= 8
            self.count -= 8
        if code == 1 << self.size:
            self.width, self.next, self.first = self.size + 1, code + 2, True
        elif self.first:
            self.first = False
        elif self.next < 4096:
            self.next += 1
            if self.next >= 1 << self.width and self.width < 12:
                self.width += 1


def gif_codes_past_image(out, size):
    """A 100x100 GIF whose image's codes fill the table with ever longer runs
    of one colour, then name its longest entry (3,839 pixels) over and over,
    up to size bytes: codes far past the image's last pixel, which Qt's
    reader decodes all. Named again and again, that entry is all 0xFF bytes,
    as is each sub-block's length of 255 before them."""
    out.write(b'GIF89a' + struct.pack('<HHBBB', 100, 100, 0x80, 0, 0) + bytes((40, 80, 120)) +
              bytes((200, 160, 120)) + b',' + struct.pack('<HHHHB', 0, 0, 100, 100, 0) + b'\x08')
    codes = LzwCodes(8)
    for code in [256, 0] + list(range(258, 4096)):
        codes.put(code)
    while codes.count:
        codes.put(4095)
    head = bytes(codes.out)
    # The codes so far and 0xFF bytes after them in whole sub-blocks, then
    # whole sub-blocks of 0xFF, then the rest of the 0xFF bytes (in whole
    # codes) and the end code.
    fill = -len(head) % 255
    first = head + b'\xff' * fill
    for at in range(0, len(first), 255):
        out.write(b'\xff' + first[at:at + 255])
    blocks = max(0, (size - 800 - len(first) - len(first) // 255 - 16) // 256)
    write_repeated(out, b'\xff' * 256, blocks)
    last = b'\xff' * (-fill % 3) + b'\x01\x01'
    out.write(bytes((len(last),)) + last + b'\x00;')


# An empty Huffman table (no code of any length), which the picture's own
# tables follow.
EMPTY_DHT = b'\xff\xc4\x00\x13\x00' + bytes(16)
MIB = 1 << 20


def png_strip(out, width, height, gray):
    """A PNG of a gray ramp, one row at a time: of millions of pixels on a
    side and few bytes."""
    channels = 1 if gray else 3
    out.write(b'\x89PNG\r\n\x1a\n' +
              chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0 if gray else 2, 0, 0, 0)))
    ramp = bytes(i & 255 for i in range(256 * channels))
    row = b'\0' + ramp * (width // 256) + ramp[:width % 256 * channels]
    pack = zlib.compressobj(9)
    compressed = bytearray()
    for _ in range(height):
        compressed += pack.compress(row)
        if len(compressed) > BLOCK:
            out.write(chunk(b'IDAT', bytes(compressed)))
            compressed.clear()
    compressed += pack.flush()
    out.write(chunk(b'IDAT', bytes(compressed)) + chunk(b'IEND', b''))


def bmp_strip(out, width, height):
    """A 24-bit BMP of a gray ramp."""
    row_bytes = (3 * width + 3) // 4 * 4
    size = 54 + row_bytes * height
    out.write(b'BM' + struct.pack('<IHHI', size, 0, 0, 54))
    out.write(struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, size - 54, 2835, 2835, 0,
                          0))
    ramp = bytes(i // 3 & 255 for i in range(3 * 256))
    row = (ramp * (width // 256) + ramp[:width % 256 * 3]).ljust(row_bytes, b'\0')
    write_repeated(out, row, height)


def pnm_text(out, kind, width, height, maxval, line):
    """A text portable picture whose rows each are `line` (its samples as
    words), repeated."""
    out.write(b'P%s\n%d %d\n%d\n' % (kind, width, height, maxval))
    write_repeated(out, line, height)


def ppm_text(out, width, height):
    """A text PPM of 8-bit samples, each row different words."""
    line = b' '.join(b'%d' % ((x * 37) % 256) for x in range(3 * width)) + b'\n'
    pnm_text(out, b'3', width, height, 255, line)


def pgm_text16(out, width, height):
    """A text PGM of 16-bit samples, of five digits each."""
    line = b' '.join(b'%d' % (10_000 + (x * 7919) % 55_536) for x in range(width)) + b'\n'
    pnm_text(out, b'2', width, height, 65535, line)


def ppm_raw16(out, width, height):
    """A raw PPM of 16-bit samples."""
    out.write(b'P6\n%d %d\n65535\n' % (width, height))
    write_repeated(out, bytes((x * 131) % 256 for x in range(6 * width)), height)


def pgm_comment(out, size):
    """A small text PGM whose header holds a comment of size bytes."""
    out.write(b'P2\n#')
    write_repeated(out, b'x', size)
    out.write(b'\n640 400\n255\n')
    write_repeated(out, b' '.join(b'%d' % (x % 256) for x in range(640)) + b'\n', 400)


XPM_CHARS = bytes(c for c in range(35, 127) if c != 92)


def xpm_key(number, chars):
    key = bytearray()
    for _ in range(chars):
        key.append(XPM_CHARS[number % len(XPM_CHARS)])
        number //= len(XPM_CHARS)
    return bytes(key)


def xpm(out, width, height, colours, chars, padding=0):
    """An XPM of colours keys of chars characters, each colour line with
    padding spaces inside it, and rows of every key in turn."""
    out.write(b'/* XPM */\nstatic char *hostile[] = {\n"%d %d %d %d",\n' %
              (width, height, colours, chars))
    keys = [xpm_key(i, chars) for i in range(colours)]
    pad = b' ' * padding
    lines = []
    for i, key in enumerate(keys):
        lines.append(b'"%s c%s #%06x",\n' % (key, pad, (i * 2654435761) & 0xffffff))
        if len(lines) == 65536:
            out.write(b''.join(lines))
            lines = []
    out.write(b''.join(lines))
    rows = [b'"' + b''.join(keys[(r * 7919 + x) % colours] for x in range(width)) + b'",\n'
            for r in range(min(height, 16))]
    for y in range(height):
        out.write(rows[y % len(rows)])
    out.write(b'};\n')


# The most bytes a layer picture's file may have (kLayerPictureBytesAtMost):
# a file named for more pieces than fit holds as many as fit.
LIMIT = 256_000_000


def fit(count, piece, around):
    """count pieces of piece bytes, or as many as fit beside around bytes."""
    return min(count, (LIMIT - around) // piece)


def icon(out, width, height, picture):
    """An icon file of one picture, its directory telling the size given."""
    out.write(struct.pack('<HHH', 0, 1, 1) +
              struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(picture), 22))
    out.write(picture)


def icon_texts(png16, out, count, inflated):
    """A 16x16 icon whose PNG picture has count zTXt chunks, each inflating
    to `inflated` bytes."""
    text = chunk(b'zTXt', b'Comment\x00\x00' + zlib.compress(bytes(inflated), 9))
    after_header = 8 + 25
    icon(out, 16, 16, png16[:after_header] + text * count + png16[after_header:])


def icon_over_png(out, told, width, height):
    """An icon whose directory tells a picture of told x told over an RGBA PNG
    of width x height, its pixels clear."""
    pack = zlib.compressobj(9)
    row = bytes(1 + 4 * width)
    pixels = b''.join(pack.compress(row) for _ in range(height)) + pack.flush()
    ihdr = chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png = b'\x89PNG\r\n\x1a\n' + ihdr + chunk(b'IDAT', pixels) + chunk(b'IEND', b'')
    icon(out, told, told, png)


EXIF_APP1 = b'Exif\x00\x00' + exif(6)
FILES = {
    'jpeg-fill-1m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, MIB),
    'jpeg-fill-16m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, 16 * MIB),
    'jpeg-fill-64m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, 64 * MIB),
    # As large as a layer picture may be, less the picture.
    'jpeg-fill-256m.jpg': lambda b, o: jpeg_fill(b['jpg'], o, LIMIT - len(b['jpg'])),
    'jpeg-app2-67m.jpg': lambda b, o: jpeg_segments(b['jpg'], o, b'\xff\xe2\x00\x02',
                                                    fit(67_000_000, 4, len(b['jpg']))),
    'jpeg-exif-1m.jpg': lambda b, o: jpeg_segments(
        b['jpg'], o, b'\xff\xe1' + struct.pack('>H', len(EXIF_APP1) + 2) + EXIF_APP1, 1_000_000),
    'png-chunks-22m.png': lambda b, o: png_chunks(b['png'], o, fit(22_000_000, 12, len(b['png'])),
                                                  0),
    'png-after-1.4m.png': lambda b, o: png_chunks(b['png'], o, 0, 1_400_000),
    'png-exif-1m.png': lambda b, o: png_exif(b['png'], o, MIB),
    'png-exif-10m.png': lambda b, o: png_exif(b['png'], o, 10 * MIB),
    'png-exif-210m.png': lambda b, o: png_exif(b['png'], o, 210 * MIB),
    # Application extensions, which Qt's GIF reader refuses bare, and
    # comments, which it takes.
    'gif-extensions-85m.gif': lambda b, o: gif_extensions(b['gif'], o, b'\xff',
                                                          fit(85 * MIB, 3, len(b['gif']))),
    'gif-comments-85m.gif': lambda b, o: gif_extensions(b['gif'], o, b'\xfe',
                                                        fit(85 * MIB, 3, len(b['gif']))),
    # The roads around the readers' bounds: a CMYK progressive JPEG of one AC
    # scan repeated, and PNGs whose text chunk claims more than they hold.
    'jpeg-cmyk-scans-16k.jpg': lambda b, o: jpeg_repeated_scan(b['cmyk'], o, 16_000),
    'png-claim-256m.png': lambda b, o: png_claiming(b['png16'], o, 256 * MIB),
    'png-claim-2g.png': lambda b, o: png_claiming(b['png16'], o, 2_000_000_000),
    # Files a render walks for seconds, each as large as a layer picture may be.
    # The bitmap's headers, palette and rows take 5,880 bytes; the packet's
    # declarations of its 4,000 prefixes about 160 KB.
    'bmp-rle8-deltas-64m.bmp': lambda b, o: bmp_rle8_deltas(o, 640, 400,
                                                            fit(64_000_000, 4, 5_880)),
    'png-xmp-elements-262m.png': lambda b, o: png_xmp_elements(
        b['png'], o, 4_000, min(250 * MIB, LIMIT - len(b['png']) - 200_000)),
    'jpeg-com-67m.jpg': lambda b, o: jpeg_segments(b['jpg'], o, b'\xff\xfe\x00\x02',
                                                   fit(67_000_000, 4, len(b['jpg']))),
    'jpeg-dht-12m.jpg': lambda b, o: jpeg_segments(b['jpg'], o, EMPTY_DHT, 12_000_000),
    'gif-frames-10m.gif': lambda b, o: gif_frames(b['gif'], o, 10_000_000),
    # Icons whose PNG picture Qt's libpng decodes past what the directory
    # tells: texts of 8 MB each, and a picture of 100 MB told as 16x16.
    'ico-ztxt-100.ico': lambda b, o: icon_texts(b['png16'], o, 100, 8 * MIB),
    'ico-ztxt-1600.ico': lambda b, o: icon_texts(b['png16'], o, 1600, 8 * MIB),
    'ico-16-over-5000.ico': lambda b, o: icon_over_png(o, 16, 5000, 5000),
    # Strips of a side past a JPEG's own bound, and of that bound.
    'png-wide-100m.png': lambda b, o: png_strip(o, 100_000_000, 1, False),
    'png-wide-gray-100m.png': lambda b, o: png_strip(o, 100_000_000, 1, True),
    'png-wide-36m.png': lambda b, o: png_strip(o, 36_000_000, 1, False),
    'png-tall-100m.png': lambda b, o: png_strip(o, 1, 100_000_000, False),
    'bmp-wide-36m.bmp': lambda b, o: bmp_strip(o, 36_000_000, 1),
    'png-wide-65535.png': lambda b, o: png_strip(o, 65535, 1, False),
    'png-tall-65535.png': lambda b, o: png_strip(o, 1, 65535, False),
    'bmp-wide-65535.bmp': lambda b, o: bmp_strip(o, 65535, 1),
    'bmp-tall-65535.bmp': lambda b, o: bmp_strip(o, 1, 65535),
    'png-wide-65536.png': lambda b, o: png_strip(o, 65536, 1, False),
    # A GIF whose image's codes go on far past its last pixel, each of these
    # four times the last, up to as large as a layer picture may be.
    'gif-codes-156k.gif': lambda b, o: gif_codes_past_image(o, 156 * 1024),
    'gif-codes-608k.gif': lambda b, o: gif_codes_past_image(o, 608 * 1024),
    'gif-codes-2.4m.gif': lambda b, o: gif_codes_past_image(o, 2_400_000),
    'gif-codes-9.6m.gif': lambda b, o: gif_codes_past_image(o, 9_600_000),
    'gif-codes-38m.gif': lambda b, o: gif_codes_past_image(o, 38_400_000),
    'gif-codes-154m.gif': lambda b, o: gif_codes_past_image(o, 153_600_000),
    'gif-codes-256m.gif': lambda b, o: gif_codes_past_image(o, LIMIT),
    # Portable and X pictures Qt decodes for seconds, at 4 and 16 times the
    # size up to the limits: text PPMs and PGMs, a raw 16-bit PPM of 36
    # megapixels, a comment as large as a file may be; XPMs of 65,536 and of
    # 4,096 colours, of 5,000,000 and 14,000,000 colours for one pixel, of a
    # million colours, of 262,144 and of the most a table may have (65,536)
    # in lines of the most bytes a line may have (1,024).
    'ppm-text-216m.ppm': lambda b, o: ppm_text(o, 6000, 3360),
    'ppm-text-256m.ppm': lambda b, o: ppm_text(o, 6000, 3980),
    'pgm-text16-216m.pgm': lambda b, o: pgm_text16(o, 6000, 6000),
    'ppm-raw16-216m.ppm': lambda b, o: ppm_raw16(o, 6000, 6000),
    'pgm-comment-256m.pgm': lambda b, o: pgm_comment(o, LIMIT - 1_000_000),
    'xpm-colours-65536-145m.xpm': lambda b, o: xpm(o, 6000, 6000, 65536, 4),
    'xpm-colours-65536-252m.xpm': lambda b, o: xpm(o, 6000, 6000, 65536, 7),
    'xpm-colours-4096-32m.xpm': lambda b, o: xpm(o, 4000, 4000, 4096, 2),
    'xpm-colours-4096-128m.xpm': lambda b, o: xpm(o, 6000, 5333, 4096, 4),
    'xpm-colours-4096-252m.xpm': lambda b, o: xpm(o, 6000, 6000, 4096, 7),
    'xpm-1px-5m-colours-90m.xpm': lambda b, o: xpm(o, 1, 1, 5_000_000, 4),
    'xpm-1px-14m-colours-252m.xpm': lambda b, o: xpm(o, 1, 1, 14_000_000, 4),
    'xpm-1m-colours-1024.xpm': lambda b, o: xpm(o, 1024, 1024, 1 << 20, 4),
    'xpm-1m-colours-6000.xpm': lambda b, o: xpm(o, 6000, 6000, 1 << 20, 4),
    'xpm-256k-colours-6000.xpm': lambda b, o: xpm(o, 6000, 6000, 1 << 18, 4),
    'xpm-long-lines-67m.xpm': lambda b, o: xpm(o, 300, 220, 65_536, 3, 1_000),
}


def main():
    folder, jpg, png, gif, cmyk = sys.argv[1:6]
    names = sys.argv[6:] or list(FILES)
    bases = {}
    for kind, path in (('jpg', jpg), ('png', png), ('gif', gif), ('cmyk', cmyk)):
        with open(path, 'rb') as f:
            bases[kind] = f.read()
    # A 16x16 PNG: what a claim lies in front of.
    ihdr = chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 2, 0, 0, 0))
    pixels = zlib.compress(b''.join(b'\0' + bytes(range(48)) for _ in range(16)))
    bases['png16'] = (b'\x89PNG\r\n\x1a\n' + ihdr + chunk(b'IDAT', pixels) + chunk(b'IEND', b''))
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
