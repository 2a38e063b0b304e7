#!/usr/bin/env bash
# What a layer picture's metadata costs a render: a 64x64 PNG carrying an XMP
# packet of PACKET_MB megabytes (default 100: many keywords, its orientation
# last) drawn by one layer, and by 64 layers naming 64 hard links of it
# (which the layers take as different pictures) under an address-space cap
# of CAP_KB kilobytes (default 4 GB), through bench/render_photos on a
# 2560x1600 photo with the Velmo look. One row per case: the result, wall and
# processor seconds and peak memory; a run is stopped after LIMIT_S seconds
# (default 600). Target: one such picture within 5 s and 300 MB, the 64 under
# the cap finished. The one picture runs under a cap of 8 GB, lest the build
# before the change take more of a shared machine.
#
# Usage, from the project's root after a build:
#   bench/layer_picture_packet.sh [build folder (default build)] [earlier build folder]
# The files are made at run time under $PACKET_DIR (default /tmp/layer-packet)
# and kept there for the next run; never commit them. Needs the Debian
# packages imagemagick, time and mate-backgrounds (installed when missing).
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick time mate-backgrounds; do need $p; done
megabytes=${PACKET_MB:-100}
cap=${CAP_KB:-4194304}
limit=${LIMIT_S:-600}

work=${PACKET_DIR:-${TMPDIR:-/tmp}/layer-packet}
data=$work/data
textures=$data/Tarnwick/Velmo/Textures
mkdir -p "$work/out" "$textures/Packed"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
cp -n "$root"/data/Tarnwick/Velmo/Textures/*.png "$textures/"
export VELMO_DATA_DIR=$data

photo=$work/photo2560.jpg
[ -f "$photo" ] || convert-im6.q16 /usr/share/backgrounds/mate/nature/Aqua.jpg \
  -resize '2560x1600!' -quality 92 "$photo"
picture=$textures/Packed/p0.png
[ -f "$picture" ] || python3 - "$picture" "$megabytes" <<'EOF'
import struct, sys, zlib
out, megabytes = sys.argv[1], int(sys.argv[2])
item = b'<rdf:li>keyword</rdf:li>'
packet = (b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>'
          b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
          b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
          b'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/">'
          b'<dc:subject><rdf:Bag>' + item * ((megabytes << 20) // len(item)) +
          b'</rdf:Bag></dc:subject><tiff:Orientation>6</tiff:Orientation></rdf:Description>'
          b'</rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
rows = b''.join(b'\0' + bytes((x * 4, y * 4, 128)[c] for x in range(64) for c in range(3))
                for y in range(64))
open(out, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 64, 64, 8, 2, 0, 0, 0))
                      + chunk(b'iTXt', b'XML:com.adobe.xmp\0\0\0\0\0' + packet)
                      + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
EOF
for i in $(seq 1 63); do ln -f "$picture" "$textures/Packed/p$i.png"; done

# A layer-list text of visible layers (a double exposure, opacity 0.25).
list() {
  local items="$#*^*0" name
  for name in "$@"; do items+="*^*0*^*$name*^*0*^*1*^*0.25*^*1*^*0*^*0"; done
  printf '%s' "$items"
}
one=(Packed/p0.png)
many=()
for i in $(seq 0 63); do many+=("Packed/p$i.png"); done

# result wall user sys peakMB of one run: $1 the program, $2 an address-space
# cap in kilobytes, the rest the layers' names.
run() {
  local program=$1 cap=$2
  shift 2
  local code=0
  (
    ulimit -v "$cap"
    exec /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" timeout "$limit" "$program" \
      --out "$work/out" --format jpg --filter velmo --set "MEly=$(list "$@")" "$photo"
  ) >"$work/run.log" 2>&1 || code=$?
  local result=done
  ((code == 124)) && result=stopped
  ((code != 0 && code != 124)) && result=failed
  # time's last line: a program that failed has one before it that says so.
  tail -n 1 "$work/time.txt" |
    awk -v r="$result" '{ printf "%s %s %s %s %.0f\n", r, $1, $2, $3, $4 / 1024 }'
}

printf '%-8s %-22s | %-8s %8s %8s %8s %8s\n' build case result wall user sys peakMB
for side in after ${before:+before}; do
  program=$rp
  [[ $side == before ]] && program=$before/bench/render_photos/render_photos
  for case in one 64; do
    if [[ $case == one ]]; then
      read -r r w u s m <<<"$(run "$program" 8388608 "${one[@]}")"
    else
      read -r r w u s m <<<"$(run "$program" "$cap" "${many[@]}")"
    fi
    printf '%-8s %-22s | %-8s %8s %8s %8s %8s\n' "$side" "$case (${megabytes} MB)" "$r" "$w" "$u" "$s" "$m"
  done
done
