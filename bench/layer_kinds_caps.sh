#!/usr/bin/env bash
# The least address-space cap (ulimit -v) under which a render whose look
# draws one layer picture of a kind read by the project's own readers
# finishes, and whether the figure a refusal tells is one it then finishes
# at. The pictures, each drawn by one layer over a photo:
#   ppm    6000x4000 colour PPM
#   pgm16  6000x4000 gray PGM of 16 bits
#   gifi   6000x4000 interlaced GIF (its lines held whole while it is read)
#   gif36  6000x6000 interlaced GIF, the most pixels a GIF may have
#   strip  65,535x1 GIF
#   tall   1x65,535 GIF
#   xpm    1024x1024 XPM of 65,536 colours
#   xpm16  4000x4000 XPM of 65,536 colours (a file of 64 MB)
#   icon   256x256 icon holding an interlaced PNG
# One row per picture and thread count: the least cap in kB under which the
# render finishes (to within 1%), how many renders of the search neither
# finished nor were refused with a figure (a cap under which the program's
# own libraries cannot be mapped not counted), whether its output is the
# uncapped one's,
# what a cap 2% below it does and the figure it tells (MB), how long that
# took, and whether a cap of that figure then finishes with the uncapped
# output.
#
# Usage, from the project's root after a build:
#   bench/layer_kinds_caps.sh [-t "1 3 8"] [-p 2560|6000] [build] [picture...]
# The pictures are made under $LAYER_CAPS_DIR (default /tmp/layer-caps) and
# kept there; never commit them. Needs the Debian packages imagemagick, time
# and mate-backgrounds.
set -euo pipefail
root=$PWD
# shellcheck source=bench/lib/renders.sh
source "$(dirname "$0")/lib/renders.sh"
threadCounts="1 3 8"
side=2560
while getopts "t:p:" option; do
  case $option in
    t) threadCounts=$OPTARG ;;
    p) side=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
bench_render_builds "${1:-build}"
(($#)) && shift
rp=${builds[0]}/bench/render_photos/render_photos
bench_need imagemagick time mate-backgrounds
pictures=("$@")
((${#pictures[@]})) || pictures=(ppm pgm16 gifi gif36 strip tall xpm xpm16 icon)

work=${LAYER_CAPS_DIR:-${TMPDIR:-/tmp}/layer-caps}
data=$work/data
kinds=$data/Tarnwick/Velmo/Textures/K
mkdir -p "$work/out" "$kinds"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
export VELMO_DATA_DIR=$data
im() { convert-im6.q16 -limit memory 2GiB -limit map 4GiB "$@"; }
nature=/usr/share/backgrounds/mate/nature
photo=$work/photo$side.jpg
[ -f "$photo" ] || im "$nature/Aqua.jpg" -resize "${side}x$((side * 2 / 3))!" -quality 92 "$photo"
base=$work/base.png
[ -f "$base" ] || im "$nature/Wood.jpg" -resize '6000x4000!' -attenuate 0.4 +noise Gaussian "$base"
declare -A file=([ppm]=big.ppm [pgm16]=deep.pgm [gifi]=inter.gif [gif36]=square.gif
  [strip]=strip.gif [tall]=tall.gif [xpm]=many.xpm [xpm16]=large.xpm [icon]=icon.ico)
[ -f "$kinds/big.ppm" ] || im "$base" "ppm:$kinds/big.ppm"
[ -f "$kinds/deep.pgm" ] || im "$base" -colorspace gray -depth 16 "pgm:$kinds/deep.pgm"
[ -f "$kinds/inter.gif" ] || im "$base" -colors 256 -interlace GIF "$kinds/inter.gif"
[ -f "$kinds/square.gif" ] ||
  im "$base" -resize '6000x6000!' -colors 256 -interlace GIF "$kinds/square.gif"
[ -f "$work/icon.png" ] || im "$base" -resize '256x256!' -interlace PNG "png32:$work/icon.png"
# ImageMagick's policy takes no side of 65,535: the strip's codes are
# written here, uncompressed (a clear code every 254).
python3 - "$kinds" "$work/icon.png" <<'EOF'
import os, struct, sys
kinds, icon = sys.argv[1:3]

def gif(path, w, h, row):
    palette = b''.join(bytes(((i * 37) & 255, i, 255 - i)) for i in range(256))
    out = bytearray(b'GIF89a' + struct.pack('<HHBBB', w, h, 0xF7, 0, 0) + palette)
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0) + b'\x08'
    data, bits, count, n = bytearray(), 0, 0, 0
    def code(c):
        nonlocal bits, count
        bits |= c << count
        count += 9
        while count >= 8:
            data.append(bits & 255)
            bits >>= 8
            count -= 8
    for y in range(h):
        for p in row(y):
            if n % 254 == 0:
                code(256)
            code(p)
            n += 1
    code(257)
    if count:
        data.append(bits & 255)
    out += b''.join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    open(path, 'wb').write(out + b'\x00;')

if not os.path.exists(kinds + '/strip.gif'):
    gif(kinds + '/strip.gif', 65535, 1, lambda y: bytes(x * 256 // 65535 for x in range(65535)))
if not os.path.exists(kinds + '/tall.gif'):
    gif(kinds + '/tall.gif', 1, 65535, lambda y: bytes([y * 256 // 65535]))
if not os.path.exists(kinds + '/icon.ico'):
    png = open(icon, 'rb').read()
    open(kinds + '/icon.ico', 'wb').write(
        struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(png), 22) + png)
for name, w, h in (('many', 1024, 1024), ('large', 4000, 4000)):
    if os.path.exists(kinds + '/' + name + '.xpm'):
        continue
    with open(kinds + '/' + name + '.xpm', 'w') as f:
        f.write('/* XPM */\nstatic char *many[] = {\n"%d %d 65536 4",\n' % (w, h))
        for i in range(65536):
            f.write('"%04x c #%02x%02x%02x",\n' % (i, (i * 37) & 255, i >> 8, (i * 11) & 255))
        for y in range(h):
            f.write('"' + ''.join('%04x' % ((y * w + x) * 2654435761 % 65536) for x in range(w)) +
                    '",\n')
        f.write('};\n')
EOF

# One render of the picture under a cap in kB (none: no cap): "finished|
# refused|unloaded|failed seconds needsMB md5", unloaded where the program
# could not be loaded.
render() {
  local picture=$1 cap=$2 threads=$3 limit="" status=0 wall needs sum=-
  [[ $cap != none ]] && limit="ulimit -v $cap;"
  rm -f "$work/out/"* "$work/time.txt"
  bash -c "$limit exec /usr/bin/time -f '$bench_time_format' -o '$work/time.txt' '$rp' \
      --out '$work/out' --format jpg --filter velmo --seed 1 --threads $threads \
      --set 'MEly=1*^*0*^*0*^*K/${file[$picture]}*^*0*^*1*^*0.25*^*1*^*0*^*0' '$photo'" \
    >"$work/log.txt" 2>&1 || status=$?
  read -r wall _ _ < <(bench_times "$work/time.txt")
  read -r needs _ < <(bench_refusal "$work/log.txt") || needs=0
  if ((status == 0)) && ls "$work/out/"*.jpg >/dev/null 2>&1; then
    sum=$(md5sum "$work/out/"*.jpg | cut -c1-8)
    echo "finished $wall 0 $sum"
  elif [[ ${needs:-0} != 0 ]]; then
    echo "refused $wall $needs -"
  elif ((status == 127)); then
    echo "unloaded $wall 0 -"
  else
    echo "failed $wall 0 -"
  fi
}

# The least cap in kB the render finishes under, up from a low cap by a
# quarter at a time, then down by halves to within 1%; and how many renders
# failed.
least() {
  local picture=$1 threads=$2 cap=60000 low=0 high state failed=0
  for _ in 1 2 3 4 5 6 7 8; do
    read -r state _ < <(render "$picture" "$cap" "$threads")
    [[ $state == failed ]] && failed=$((failed + 1))
    [[ $state == finished ]] && break
    low=$cap
    cap=$((cap * 5 / 4))
  done
  [[ $state == finished ]] || { echo "0 $failed"; return; }
  high=$cap
  while ((high - low > high / 100)); do
    cap=$(((low + high) / 2))
    read -r state _ < <(render "$picture" "$cap" "$threads")
    [[ $state == failed ]] && failed=$((failed + 1))
    if [[ $state == finished ]]; then high=$cap; else low=$cap; fi
  done
  echo "$high $failed"
}

printf '%-6s %3s %10s %5s %5s | %-9s %8s %6s | %-9s %5s\n' picture thr "least kB" fails \
  same below "told MB" "s" "at told" same
for picture in "${pictures[@]}"; do
  for threads in $threadCounts; do
    read -r _ _ _ whole < <(render "$picture" none "$threads")
    read -r low fails < <(least "$picture" "$threads")
    read -r state _ _ sum < <(render "$picture" "$low" "$threads")
    same=no
    [[ $sum == "$whole" ]] && same=yes
    read -r below wall told _ < <(render "$picture" $((low * 98 / 100)) "$threads")
    atTold=- toldSame=-
    if [[ $below == refused ]]; then
      read -r atTold _ _ sum < <(render "$picture" \
        "$(awk -v m="$told" 'BEGIN {printf "%d", m * 1000000 / 1024}')" "$threads")
      toldSame=no
      [[ $sum == "$whole" ]] && toldSame=yes
    fi
    printf '%-6s %3s %10s %5s %5s | %-9s %8s %6s | %-9s %5s\n' "$picture" "$threads" "$low" \
      "$fails" "$same" "$below" "$told" "$wall" "$atTold" "$toldSame"
  done
done
