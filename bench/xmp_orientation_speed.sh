#!/usr/bin/env bash
# What a layer picture whose XMP declares many namespace prefixes costs: a
# 64x64 PNG whose packet declares 4,000 prefixes and then holds 262,144
# empty elements (1.2 MB), and the same with 65,536,000 of them (262 MB),
# both turned (6) by an rdf:RDF after them, through
# bench/xmp_orientation_speed. One row per file and build: one read of its
# layer header (orientation, processor seconds, the least of five reads of
# the small one, the first read of a process paying for its libraries;
# target for the small one: 0.05 s), then 64 links to the small one drawn
# as 64 layers of a double exposure on a 2560x1600 photo through
# bench/render_photos (target: 2 s), beside 64 links to a plain 64x64 PNG,
# what the layers cost without XMP. Each run is stopped after 60 s.
#
# Usage, from the project's root after a build:
#   bench/xmp_orientation_speed.sh [build folder (default build)] [earlier build folder]
# An earlier build runs the renders too, and the one reads where it has the
# program. The pictures are made at run time under $XMP_SPEED_DIR (default
# /tmp/xmp-orientation-speed) and kept there; never commit them. Needs the
# Debian packages time and mate-backgrounds.
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
speed=$build/bench/xmp_orientation_speed/xmp_orientation_speed
[ -x "$speed" ] || { echo "no $speed: build the project first"; exit 1; }
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in time mate-backgrounds; do need $p; done

work=${XMP_SPEED_DIR:-${TMPDIR:-/tmp}/xmp-orientation-speed}
data=$work/data
textures=$data/Tarnwick/Velmo/Textures
mkdir -p "$work/out" "$textures/Prefixes"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
export VELMO_DATA_DIR=$data
small=$textures/Prefixes/p0.png
large=$work/large.png
[ -f "$small" ] || "$speed" make "$small" 262144
[ -f "$large" ] || "$speed" make "$large" 65536000
mkdir -p "$textures/Plain"
plain=$textures/Plain/p0.png
# The same pixels without the packet.
[ -f "$plain" ] || "$speed" make "$plain" 0 plain
# A layer-list text of 64 visible layers naming the 64 links of a folder's
# first picture.
links() {
  local folder=$1 i items="64*^*0"
  for i in $(seq 0 63); do
    [[ $i == 0 ]] || ln -f "$textures/$folder/p0.png" "$textures/$folder/p$i.png"
    items+="*^*0*^*$folder/p$i.png*^*0*^*1*^*0.25*^*1*^*0*^*0"
  done
  printf '%s' "$items"
}
layers=$(links Prefixes)
plain_layers=$(links Plain)
photo=/usr/share/backgrounds/mate/nature/Aqua.jpg

printf '%-26s %-6s %s\n' case build result
builds=("$build")
[[ -n $before ]] && builds+=("$before")
for b in "${builds[@]}"; do
  side=after
  [[ $b != "$build" ]] && side=before
  program=$b/bench/xmp_orientation_speed/xmp_orientation_speed
  for file in "$small" "$large"; do
    label="one read, $(du -h --apparent-size "$file" | cut -f1)"
    times=1
    [[ $file == "$small" ]] && times=5
    if [ -x "$program" ]; then
      result=$(timeout 60 "$program" read "$file" "$times" || echo "stopped after 60 s")
    else
      result="no xmp_orientation_speed in this build"
    fi
    printf '%-26s %-6s %s\n' "$label" "$side" "$result"
  done
  for list in layers plain_layers; do
    code=0
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" timeout 60 \
      "$b/bench/render_photos/render_photos" --out "$work/out" --format jpg --filter velmo \
      --set "MEly=${!list}" "$photo" >"$work/run.log" 2>&1 || code=$?
    if ((code == 124)); then
      result="stopped after 60 s"
    elif ((code != 0)); then
      result="failed: $(tail -n 1 "$work/run.log")"
    else
      result=$(tail -n 1 "$work/time.txt" | awk '{ printf "%.2f s wall, %.2f s processor, peak memory %.0f MB", $1, $2 + $3, $4 / 1024 }')
    fi
    label="64 links as 64 layers"
    [[ $list == plain_layers ]] && label="64 links, plain PNG"
    printf '%-26s %-6s %s\n' "$label" "$side" "$result"
  done
done
# A render without the layers, for what the photo itself costs.
/usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$build/bench/render_photos/render_photos" \
  --out "$work/out" --format jpg --filter velmo "$photo" >"$work/run.log" 2>&1
tail -n 1 "$work/time.txt" | awk '{ printf "%-26s %-6s %.2f s wall, %.2f s processor, peak memory %.0f MB\n", "no layer", "after", $1, $2 + $3, $4 / 1024 }'
