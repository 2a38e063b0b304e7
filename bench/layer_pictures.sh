#!/usr/bin/env bash
# What layer pictures cost a render, by their kind: 64 different pictures of
# 6000x4000 against the same lists naming one picture 64 times, through
# bench/render_photos, beside what `vips thumbnail` takes to make the same
# pictures at the size they are drawn. One row per case: processor time
# (user + system) and peak memory of the render of one picture 64 times and
# of 64 different pictures, the vips processor time for the 64 pictures, and
# the targets:
#   +MB   peak memory of 64 different pictures over one picture 64 times
#         (no target: the pictures are held in memory where the machine has
#         room for them, and go to the disc only when it is short);
#   xcpu  processor time of 64 different pictures over that of one picture
#         64 times plus the vips time (target: at most 1.5);
#   xwall wall time over processor time spread over the cores the render
#         used (target: at most 1.5; the machine must be quiet for it).
# A last table gives, for each kind and photo, the every-effect look's extra
# processor time for 64 pictures over the Velmo look's (target: at most
# 1.5), and the hostile progressive JPEG: 10000x10000 in its header, its
# last scan repeated to 1,000 scans, refused within 1 s and 100 MB, 64 of
# them within 30 s. LAYER_PICTURES_PACKED=1 adds a 64x64 PNG carrying an XMP
# packet of 100 MB (many keywords, its orientation last), drawn by one layer
# and by 64 layers naming 64 links of it under a 4 GB address-space cap,
# each run stopped after 600 s (target: one within 5 s and 300 MB, the 64
# finished).
#
# The kinds: a baseline JPEG, a JPEG whose file turns it (as phones store
# portrait photos), a progressive JPEG, an interlaced PNG, a palette PNG, a
# 16-bit PNG, a GIF and a BMP. "Different" pictures are hard links of one
# file, which the layers take as different pictures.
#
# By default the matrix is small: the eight kinds in one list (a double
# exposure, Normal, unturned, opacity 0.25) on the Velmo look, on a 2560x1600
# photo. LAYER_PICTURES_FULL=1 runs all of it: one list and the three lists,
# the Velmo and the every-effect look (../shared/looks/every-effect.f1s), on
# 2560x1600, 6000x4000, 4000x6000 (layers that may turn) and 12000x8000
# photos. Parts of it are chosen by naming them, separated by spaces:
# LAYER_PICTURES_KINDS (of the kinds below), LAYER_PICTURES_PHOTOS (photo2560,
# photo24, portrait24, photo96), LAYER_PICTURES_LISTS (one, three) and
# LAYER_PICTURES_LOOKS (velmo, every). With a second build folder (the build
# of main before the change) each render also runs with it, printed below
# the first.
#
# Usage, from the project's root after a build:
#   bench/layer_pictures.sh [build folder (default build)] [earlier build folder]
# The pictures are made at run time under $LAYER_PICTURES_DIR (default
# /tmp/layer-pictures) and kept there for the next run; never commit them.
# Needs the Debian packages imagemagick, libvips-tools, time and
# mate-backgrounds (installed when missing). The machine must be quiet for
# wall times; processor time and peak memory are what the targets hold.
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
[[ -z $before || -x $before/bench/render_photos/render_photos ]] ||
  { echo "no render_photos in $before"; exit 1; }
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick libvips-tools time mate-backgrounds; do need $p; done
im() { convert-im6.q16 -limit memory 2GiB -limit map 4GiB "$@"; }
full=${LAYER_PICTURES_FULL:-0}
# The shared folder lies beside the project, or beside the folder of its
# worktrees.
every_effect=$root/../shared/looks/every-effect.f1s
[ -f "$every_effect" ] || every_effect=$root/../../shared/looks/every-effect.f1s

work=${LAYER_PICTURES_DIR:-${TMPDIR:-/tmp}/layer-pictures}
# A data folder of its own: the factory data, and the pictures beside the
# factory textures, where a look's names may reach them.
data=$work/data
textures=$data/Tarnwick/Velmo/Textures
mkdir -p "$work/out" "$textures/Kinds"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
cp -n "$root"/data/Tarnwick/Velmo/Textures/*.png "$textures/"
export VELMO_DATA_DIR=$data

nature=/usr/share/backgrounds/mate/nature
photo() {  # name width height
  [ -f "$work/$1.jpg" ] ||
    im "$nature/Aqua.jpg" -resize "$2x$3!" -attenuate 0.3 +noise Gaussian -quality 92 "$work/$1.jpg"
}
photos=(photo2560)
[[ $full == 1 ]] && photos+=(photo24 portrait24 photo96)
[[ -n ${LAYER_PICTURES_PHOTOS:-} ]] && read -r -a photos <<<"$LAYER_PICTURES_PHOTOS"
for p in photo2560 "${photos[@]}"; do
  case $p in
    photo2560) photo photo2560 2560 1600 ;;
    photo24) photo photo24 6000 4000 ;;
    portrait24) photo portrait24 4000 6000 ;;
    photo96) photo photo96 12000 8000 ;;
  esac
done

# One 6000x4000 picture of each kind, and 64 hard links of it.
base=$work/base.png
[ -f "$base" ] ||
  im "$nature/Wood.jpg" -resize '6000x4000!' -attenuate 0.4 +noise Gaussian "$base"
kinds=(jpeg tagged progressive interlaced palette deep gif bmp)
[[ -n ${LAYER_PICTURES_KINDS:-} ]] && read -r -a kinds <<<"$LAYER_PICTURES_KINDS"
declare -A ext=([jpeg]=jpg [tagged]=jpg [progressive]=jpg [interlaced]=png [palette]=png
  [deep]=png [gif]=gif [bmp]=bmp)
make_kind() {
  local kind=$1 out=$2
  case $kind in
    jpeg) im "$base" -quality 90 "$out" ;;
    progressive) im "$base" -quality 90 -interlace Plane "$out" ;;
    interlaced) im "$base" -interlace PNG "png24:$out" ;;
    palette) im "$base" -colors 256 "png8:$out" ;;
    deep) im "$base" -depth 16 "png48:$out" ;;
    gif) im "$base" -colors 256 "$out" ;;
    bmp) im "$base" "bmp3:$out" ;;
    tagged)
      # Stored turned a quarter, with an Exif orientation (6) that turns it
      # back upright: 6000x4000 as drawn.
      im "$base" -rotate -90 -quality 90 "$work/turned.jpg"
      python3 - "$work/turned.jpg" "$out" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
tiff = b'II*\x00' + struct.pack('<I', 8) + struct.pack('<H', 1) + \
       struct.pack('<HHII', 0x0112, 3, 1, 6) + struct.pack('<I', 0)
body = b'Exif\x00\x00' + tiff
open(sys.argv[2], 'wb').write(data[:2] + b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body + data[2:])
EOF
      ;;
  esac
}
for kind in "${kinds[@]}"; do
  dir=$textures/Kinds/$kind
  mkdir -p "$dir"
  first=$dir/p0.${ext[$kind]}
  [ -f "$first" ] || make_kind "$kind" "$first"
  for i in $(seq 1 63); do ln -f "$first" "$dir/p$i.${ext[$kind]}"; done
done

# A layer-list text of 64 visible layers, layer i named by name i, with the
# blend mode, resize mode and opacity given.
list() {
  local blend=$1 resize=$2 opacity=$3 i
  shift 3
  local names=("$@") items="64*^*0"
  for ((i = 0; i < 64; i++)); do
    items+="*^*0*^*${names[i % ${#names[@]}]}*^*$blend*^*$resize*^*$opacity*^*1*^*0*^*0"
  done
  printf '%s' "$items"
}

# wall user sys peakKB of one run
timed() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >"$work/run.log" 2>&1 ||
    { echo "failed: $*" >&2; tail -3 "$work/run.log" >&2; echo "nan nan nan nan"; return 0; }
  cat "$work/time.txt"
}

# The render of one case with one program: wall user sys peakKB.
run() {
  local program=$1 photo=$2 look=$3
  shift 3
  local args=(--out "$work/out" --format jpg --filter velmo)
  [[ $look == every ]] && args+=(--setting "$every_effect")
  for s in "$@"; do args+=(--set "$s"); done
  timed "$program" "${args[@]}" "$work/$photo.jpg"
}

# Processor seconds of vips making the 64 pictures at the size drawn.
vips_cpu() {
  local kind=$1 width=$2 height=$3 total=0 i
  for i in $(seq 0 63); do
    /usr/bin/time -f "%U %S" -o "$work/vips.txt" vips thumbnail \
      "$textures/Kinds/$kind/p$i.${ext[$kind]}" "$work/out/thumb.v" "$width" --height "$height" \
      --size force >/dev/null 2>&1 || { echo nan; return; }
    total=$(awk -v t="$total" '{ printf "%.3f", t + $1 + $2 }' "$work/vips.txt")
  done
  echo "$total"
}

cores=$(nproc)
programs=("$rp")
[[ -n $before ]] && programs+=("$before/bench/render_photos/render_photos")
declare -A extra
printf '%-12s %-10s %-6s %-6s %-6s | %8s %8s | %8s %8s %8s | %7s %6s %6s %6s\n' \
  kind photo lists look build "one cpu" "one MB" "64 cpu" "64 MB" "vips" "+MB" "xcpu" \
  "xwall" "cores"
lists_cases=(one)
looks=(velmo)
[[ $full == 1 ]] && lists_cases+=(three) && looks+=(every)
[[ -n ${LAYER_PICTURES_LISTS:-} ]] && read -r -a lists_cases <<<"$LAYER_PICTURES_LISTS"
[[ -n ${LAYER_PICTURES_LOOKS:-} ]] && read -r -a looks <<<"$LAYER_PICTURES_LOOKS"
for photo in "${photos[@]}"; do
  size=$(identify -format '%w %h' "$work/$photo.jpg")
  width=${size% *} height=${size#* }
  resize=1
  [[ $photo == portrait24 ]] && resize=0
  for kind in "${kinds[@]}"; do
    many=() one=()
    for i in $(seq 0 63); do
      many+=("Kinds/$kind/p$i.${ext[$kind]}") one+=("Kinds/$kind/p0.${ext[$kind]}")
    done
    drawn_w=$width drawn_h=$height
    [[ $resize == 0 ]] && drawn_w=$height drawn_h=$width
    vips=$(vips_cpu "$kind" "$drawn_w" "$drawn_h")
    for lists in "${lists_cases[@]}"; do
      for look in "${looks[@]}"; do
        if [[ $lists == one ]]; then
          a=("MEly=$(list 0 "$resize" 0.25 "${many[@]}")")
          b=("MEly=$(list 0 "$resize" 0.25 "${one[@]}")")
        else
          a=() b=()
          for key in TFly MEly LLly; do
            a+=("$key=$(list 2 "$resize" 0.3 "${many[@]}")")
            b+=("$key=$(list 2 "$resize" 0.3 "${one[@]}")")
          done
        fi
        for program in "${programs[@]}"; do
          side=after
          [[ $program != "$rp" ]] && side=before
          read -r ow ou os om <<<"$(run "$program" "$photo" "$look" "${b[@]}")"
          read -r mw mu ms mm <<<"$(run "$program" "$photo" "$look" "${a[@]}")"
          awk -v k="$kind" -v p="${photo#photo}" -v l="$lists" -v lk="$look" -v s="$side" \
            -v ou="$ou" -v os="$os" -v om="$om" -v mw="$mw" -v mu="$mu" -v ms="$ms" -v mm="$mm" \
            -v v="$vips" -v c="$cores" 'BEGIN {
              one = ou + os; many = mu + ms
              printf "%-12s %-10s %-6s %-6s %-6s | %8.2f %8.0f | %8.2f %8.0f %8.2f | %+7.0f %6.2f %6.2f %6.1f\n",
                k, p, l, lk, s, one, om / 1024, many, mm / 1024, v, (mm - om) / 1024,
                many / (one + v), mw / (many / c), many / mw }'
          extra[$kind,$photo,$lists,$look,$side]=$(awk -v a="$mu" -v b="$ms" -v c="$ou" -v d="$os" \
            'BEGIN { printf "%.3f", a + b - c - d }')
        done
      done
    done
  done
done

if [[ " ${looks[*]} " == *" every "* && " ${looks[*]} " == *" velmo "* ]]; then
  echo
  echo "every-effect look's extra processor time for 64 pictures over the Velmo look's (target <= 1.5)"
  for photo in "${photos[@]}"; do
    for kind in "${kinds[@]}"; do
      for lists in "${lists_cases[@]}"; do
        for side in after ${before:+before}; do
          awk -v k="$kind" -v p="$photo" -v l="$lists" -v s="$side" \
            -v e="${extra[$kind,$photo,$lists,every,$side]}" -v v="${extra[$kind,$photo,$lists,velmo,$side]}" \
            'BEGIN { printf "%-12s %-10s %-6s %-6s every %8.2f velmo %8.2f ratio %6.2f\n", k, p, l, s, e, v, e / v }'
        done
      done
    done
  done
fi

# The packed PNG: its metadata is read without parsing more than it needs.
if [[ ${LAYER_PICTURES_PACKED:-0} == 1 ]]; then
  packed=$textures/Kinds/packed/p0.png
  mkdir -p "$(dirname "$packed")"
  [ -f "$packed" ] || python3 - "$packed" <<'EOF'
import struct, sys, zlib
item = b'<rdf:li>keyword</rdf:li>'
packet = (b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>'
          b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
          b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
          b'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/">'
          b'<dc:subject><rdf:Bag>' + item * ((100 << 20) // len(item)) +
          b'</rdf:Bag></dc:subject><tiff:Orientation>6</tiff:Orientation></rdf:Description>'
          b'</rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
rows = b''.join(b'\0' + bytes((x * 4, y * 4, 128)[c] for x in range(64) for c in range(3))
                for y in range(64))
open(sys.argv[1], 'wb').write(
    b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 64, 64, 8, 2, 0, 0, 0)) +
    chunk(b'iTXt', b'XML:com.adobe.xmp\0\0\0\0\0' + packet) +
    chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
EOF
  packed_many=()
  for i in $(seq 0 63); do
    [[ $i == 0 ]] || ln -f "$packed" "$textures/Kinds/packed/p$i.png"
    packed_many+=("Kinds/packed/p$i.png")
  done
  echo
  printf '%-22s %-6s %-8s %8s %8s %8s\n' "packed PNG (100 MB)" build result "wall s" "cpu s" \
    "peak MB"
  for program in "${programs[@]}"; do
    side=after
    [[ $program != "$rp" ]] && side=before
    for case in one 64; do
      if [[ $case == one ]]; then
        # A cap too, lest the build before the change take more of a shared machine.
        cap=8388608 layers="1*^*0*^*0*^*Kinds/packed/p0.png*^*0*^*1*^*0.25*^*1*^*0*^*0"
      else
        cap=4194304 layers=$(list 0 1 0.25 "${packed_many[@]}")
      fi
      code=0
      (
        ulimit -v "$cap"
        exec /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" timeout 600 "$program" \
          --out "$work/out" --format jpg --filter velmo --set "MEly=$layers" "$work/photo2560.jpg"
      ) >"$work/run.log" 2>&1 || code=$?
      result=done
      ((code == 124)) && result=stopped
      ((code != 0 && code != 124)) && result=failed
      # time's last line: a run that failed has one before it that says so.
      tail -n 1 "$work/time.txt" | awk -v c="$case" -v s="$side" -v r="$result" \
        '{ printf "%-22s %-6s %-8s %8.2f %8.2f %8.0f\n", c, s, r, $1, $2 + $3, $4 / 1024 }'
    done
  done
fi

# The hostile progressive JPEG: its header says 10000x10000, its last scan
# repeated to 1,000 scans, 64 names of it against a list naming none
# (LAYER_PICTURES_HOSTILE=0 leaves it out).
[[ ${LAYER_PICTURES_HOSTILE:-1} == 1 ]] || exit 0
hostile=$textures/Kinds/hostile/p0.jpg
mkdir -p "$(dirname "$hostile")"
if [ ! -f "$hostile" ]; then
  vips black "$work/black.v" 10000 10000 --bands 3
  vips linear "$work/black.v" "$work/flat.jpg[Q=80,interlace,subsample-mode=off]" 1 128 --uchar
  rm -f "$work/black.v"
  python3 - "$work/flat.jpg" "$hostile" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
last = data.rindex(b'\xff\xda')
end = data.rindex(b'\xff\xd9')
scans = data.count(b'\xff\xda')
open(sys.argv[2], 'wb').write(data[:end] + data[last:end] * (1000 - scans) + data[end:])
EOF
fi
for i in $(seq 1 63); do ln -f "$hostile" "$textures/Kinds/hostile/p$i.jpg"; done
hostile_many=()
for i in $(seq 0 63); do
  hostile_many+=("Kinds/hostile/p$i.jpg")
done
echo
printf '%-22s %-6s %8s %8s %8s\n' "hostile JPEG" build "wall s" "cpu s" "peak MB"
for program in "${programs[@]}"; do
  side=after
  [[ $program != "$rp" ]] && side=before
  for case in none one many; do
    case $case in
      none) args=() ;;
      one) args=("MEly=1*^*0*^*0*^*Kinds/hostile/p0.jpg*^*0*^*1*^*0.25*^*1*^*0*^*0") ;;
      many) args=("MEly=$(list 0 1 0.25 "${hostile_many[@]}")") ;;
    esac
    read -r w u s m <<<"$(run "$program" photo2560 velmo "${args[@]}")"
    awk -v c="$case" -v s="$side" -v w="$w" -v u="$u" -v y="$s" -v m="$m" \
      'BEGIN { printf "%-22s %-6s %8.2f %8.2f %8.0f\n", c, s, w, u + y, m / 1024 }'
  done
done
