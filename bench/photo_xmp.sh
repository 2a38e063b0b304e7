#!/usr/bin/env bash
# What a photo's own large XMP costs: a 6000x4000 JPEG from Debian's
# mate-backgrounds, as it is, carrying an extended XMP packet of 10 MB and of
# 100 MB in each of two shapes, with 4, 16 and 200 MB of fill bytes or a
# million empty comments before its markers, and carrying more than a photo
# may hold (128 MB), each rendered by bench/render_photos (pass-through
# filter, the default look) into a JPEG copy, which carries the metadata
# again. One row per photo and build: the result (",refused" where the photo
# was refused as it was read or as its copy was made), wall, user and system
# seconds and peak memory, each run stopped after 600 s and held to 8 GB of
# address space (a stopped run shows "stopped" and the memory it had
# reached). Targets: 10 MB within the plain photo's time + 2 s and memory
# + 100 MB, 100 MB within + 20 s and + 600 MB, fill or comments of any size
# within 3 s of processor, the photos past the bounds refused at once,
# writing nothing.
#
# The shapes are what makes such packets in practice and what made the XMP
# toolkit slow: "bag", Photoshop's document ancestors, hundreds of thousands
# of document ids in one bag; "props", tens of thousands of properties of
# their own, which the toolkit parses in time that grows with the square of
# their number. And what made the XML parser slow, one token far longer than
# a chunk, which the parser read again from its start with every chunk:
# "comment", one comment; "attr", one property given as an attribute;
# "pi", one processing instruction; "attrs", one start tag of millions of
# properties given as attributes. And what made the XML parser take
# gigabytes, each past a bound no photo's packet comes near, to be refused at
# once: "attrs7m", one start tag of 7,000,000 attributes (90 MB); "nested",
# 14.3 million elements, each within the last; "distinct", millions of
# properties each of a name of its own, which the parser keeps; "value", one
# attribute value of 100 MB that is no property. Each is stored the standard
# way: a main packet naming the extended one by its GUID, the extended one in
# numbered APP1 chunks.
#
# Usage, from the project's root after a build:
#   bench/photo_xmp.sh [build folder (default build)] [earlier build folder]
# The photos are made under $PHOTO_XMP_DIR (default /tmp/photo-xmp) and
# kept there for the next run; never commit them. PHOTO_XMP_ONLY names the
# photos to run, separated by spaces (plain fill4 fill16 fill200
# fillcomments1m bag10 bag100 props10 props100 over, the long tokens
# comment16 comment32 comment100 and the like, and the shapes past the
# bounds attrs7m nested100 distinct100 value100). Needs the Debian packages
# imagemagick, time and mate-backgrounds
# (installed when missing). Processor time and peak memory are what the
# targets hold on a shared machine.
set -euo pipefail
root=$PWD
# shellcheck source=bench/lib/renders.sh
source "$root/bench/lib/renders.sh"
bench_render_builds "$@"
bench_need imagemagick time mate-backgrounds bc
work=${PHOTO_XMP_DIR:-/tmp/photo-xmp}
mkdir -p "$work"
export VELMO_DATA_DIR=${VELMO_DATA_DIR:-$root/data}

plain=$work/plain.jpg
[ -f "$plain" ] || convert-im6.q16 /usr/share/backgrounds/mate/nature/Aqua.jpg \
  -resize '6000x4000!' -quality 85 "$plain"

# photo with an extended packet of about the given bytes, of the given shape
with_xmp() {
  local bytes=$1 shape=$2 out=$3
  [ -f "$out" ] && return 0
  python3 - "$plain" "$out" "$bytes" "$shape" <<'EOF'
import hashlib, struct, sys
source, target, size, shape = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
if shape == 'bag':
    head = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
            b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
            b'xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"><photoshop:DocumentAncestors><rdf:Bag>')
    tail = b'</rdf:Bag></photoshop:DocumentAncestors></rdf:Description></rdf:RDF></x:xmpmeta>'
    item = lambda i: b'<rdf:li>xmp.did:%032X</rdf:li>' % (i * 2654435761 % (1 << 128))
elif shape == 'attrs7m':
    head = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
            b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""')
    tail = b'/></rdf:RDF></x:xmpmeta>'
    item = lambda i: b' a%d="1"' % i if i < 7000000 else None
elif shape == 'nested':
    head = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
            b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""'
            b' xmlns:lab="http://example.com/ns/lab/1.0/"><lab:n>')
    tail = b'</lab:n></rdf:Description></rdf:RDF></x:xmpmeta>'
    count = (size - len(head) - len(tail)) // 7
    head += b'<a>' * count
    tail = b'</a>' * count + tail
    item = lambda i: None
elif shape == 'distinct':
    head = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
            b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""'
            b' xmlns:lab="http://example.com/ns/lab/1.0/">')
    tail = b'</rdf:Description></rdf:RDF></x:xmpmeta>'
    item = lambda i: b'<lab:prop%d>1</lab:prop%d>' % (i, i)
elif shape == 'value':
    head = b'<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="'
    tail = (b'"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
            b'rdf:about="" xmlns:lab="http://example.com/ns/lab/1.0/"><lab:after>1</lab:after>'
            b'</rdf:Description></rdf:RDF></x:xmpmeta>')
    line = b'0123456789abcdef' * 4
    count = (size - len(head) - len(tail)) // len(line)
    item = lambda i: line if i < count else None
elif shape in ('comment', 'attr', 'pi', 'attrs'):
    start = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
             b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
             b'xmlns:lab="http://example.com/ns/lab/1.0/"')
    end = b'<lab:after>1</lab:after></rdf:Description></rdf:RDF></x:xmpmeta>'
    fill = size - len(start) - len(end) - 40
    if shape == 'comment':
        head, tail = start + b'><!-- ', b' -->' + end
    elif shape == 'attr':
        head, tail = start + b' lab:note="', b'">' + end
    elif shape == 'pi':
        head, tail = start + b'><?lab ', b'?>' + end
    else:
        head, tail = start, b'>' + end
    if shape == 'attrs':
        # Attribute names of seven or eight bytes, each with a value of one.
        count = fill // 14
        item = lambda i: b' lab:a%d="%d"' % (i, i % 10) if i < count else None
    else:
        line = b'0123456789abcdef' * 4
        count = fill // len(line)
        item = lambda i: line if i < count else None
else:  # props
    head = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
            b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
            b'xmlns:lab="http://example.com/ns/lab/1.0/">')
    tail = b'</rdf:Description></rdf:RDF></x:xmpmeta>'
    item = lambda i: b'<lab:reading%d>%s</lab:reading%d>' % (i, b'%08d ' % i * 32, i)
items = []
total = len(head) + len(tail)
i = 0
while total < size:
    items.append(item(i))
    if items[-1] is None:
        items.pop()
        break
    total += len(items[-1])
    i += 1
extended = head + b''.join(items) + tail
guid = hashlib.md5(extended).hexdigest().upper().encode()
main = (b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>'
        b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
        b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
        b'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/" '
        b'xmlns:xmpNote="http://ns.adobe.com/xmp/note/" xmpNote:HasExtendedXMP="' + guid + b'">'
        b'<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Aqua</rdf:li></rdf:Alt></dc:title>'
        b'<dc:subject><rdf:Bag><rdf:li>water</rdf:li><rdf:li>nature</rdf:li></rdf:Bag></dc:subject>'
        b'<tiff:Orientation>1</tiff:Orientation></rdf:Description></rdf:RDF></x:xmpmeta>'
        b'<?xpacket end="w"?>')
def app1(body):
    return b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body
segments = [app1(b'http://ns.adobe.com/xap/1.0/\0' + main)]
chunk = 65533 - 35 - 32 - 8
for offset in range(0, len(extended), chunk):
    segments.append(app1(b'http://ns.adobe.com/xmp/extension/\0' + guid +
                         struct.pack('>II', len(extended), offset) + extended[offset:offset + chunk]))
data = open(source, 'rb').read()
with open(target, 'wb') as f:
    f.write(data[:2])
    for s in segments:
        f.write(s)
    f.write(data[2:])
print('%s: %d bytes of extended XMP (%d items) in %d segments' %
      (target, len(extended), len(items), len(segments) - 1), file=sys.stderr)
EOF
}
for size in 10 100; do
  for shape in bag props; do
    with_xmp $((size * 1000000)) $shape "$work/$shape$size.jpg"
  done
done
for size in 16 32 100; do
  for shape in comment attr pi attrs; do
    [[ " ${PHOTO_XMP_ONLY:-$shape$size} " == *" $shape$size "* ]] &&
      with_xmp $((size * 1000000)) $shape "$work/$shape$size.jpg"
  done
done
with_xmp 100000000 attrs7m "$work/attrs7m.jpg"
for shape in nested distinct value; do
  [[ " ${PHOTO_XMP_ONLY:-${shape}100} " == *" ${shape}100 "* ]] &&
    with_xmp 100000000 $shape "$work/${shape}100.jpg"
done
# The plain photo with megabytes of 0xFF fill bytes (allowed before any
# marker) after its start, then a main packet alone, which the XMP toolkit's
# own scan of the file read with a system call or three a fill byte; and
# with a million empty comments instead of the fill ("comments1m"), which it
# read with two calls each.
for size in 4 16 200 comments1m; do
  [ -f "$work/fill$size.jpg" ] || python3 - "$plain" "$work/fill$size.jpg" "$size" <<'EOF2'
import struct, sys
source, target, size = sys.argv[1], sys.argv[2], sys.argv[3]
packet = (b'http://ns.adobe.com/xap/1.0/\0<?xpacket begin="\xef\xbb\xbf" '
          b'id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
          b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
          b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li '
          b'xml:lang="x-default">Aqua</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>'
          b'</x:xmpmeta><?xpacket end="w"?>')
data = open(source, 'rb').read()
with open(target, 'wb') as f:
    f.write(data[:2])
    if size == 'comments1m':
        f.write(b'\xff\xfe\x00\x02' * 1000000)
    for _ in range(int(size) if size.isdigit() else 0):
        f.write(b'\xff' * (1 << 20))
    f.write(b'\xff\xe1' + struct.pack('>H', len(packet) + 2) + packet + data[2:])
EOF2
done
# A little more than the most a photo's XMP may hold (kPhotoXmpBytesAtMost).
with_xmp $((128 * 1048576 + 1000000)) bag "$work/over.jpg"

photos=(${PHOTO_XMP_ONLY:-plain fill4 fill16 fill200 fillcomments1m bag10 props10 bag100 props100 over
  comment16 attr16 pi16 attrs16 comment32 attr32 pi32 attrs32
  comment100 attr100 pi100 attrs100 attrs7m nested100 distinct100 value100})
printf '%-14s %-7s %-8s %8s %8s %8s %8s\n' photo build result "wall s" "user s" "sys s" "peak MB"
for name in "${photos[@]}"; do
  for b in "${builds[@]}"; do
    side=after
    [[ $b != "${builds[0]}" ]] && side=before
    rm -rf "$work/out" && mkdir -p "$work/out"
    code=0
    (
      ulimit -v 8388608
      exec /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" timeout 600 \
        "$b/bench/render_photos/render_photos" --filter pass --format jpg --out "$work/out" \
        "$work/$name.jpg"
    ) >"$work/run.log" 2>&1 || code=$?
    result=$(sed -n 's/^result \([0-9-]*\),.*/\1/p' "$work/run.log")
    [[ $code == 124 ]] && result=stopped
    [[ -z $result ]] && result="exit $code"
    # A photo refused as it is read or as its copy is made says why.
    grep -q "^Unable to" "$work/run.log" && result="$result,refused"
    # A refusal writes nothing.
    [[ -n $(ls "$work/out") && $result != 0 ]] && result="$result+written"
    read -r w u s m < <(tail -n 1 "$work/time.txt") || true
    printf '%-14s %-7s %-8s %8s %8s %8s %8.0f\n' "$name" "$side" "$result" "$w" "$u" "$s" \
      "$(echo "${m:-0} / 1024" | bc -l)"
  done
done
