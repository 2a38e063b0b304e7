#!/usr/bin/env bash
# Times the looks that blur at every width their sliders offer: each look of
# the list on one 24-megapixel JPEG through bench/render_photos, once as it is
# stored and once for each key that sets how far a look reads around a pixel
# (halation spread, film blur radius, sharpen radius, image resize), at the
# middle and at the end of its slider, where that key's effect is on in the
# look. One row per render: process wall time, processor time, peak memory,
# and the wall time against the look as stored.
#
# Usage, from the project's root after a build:
#   bench/reach_speed.sh [build folder (default build)] [runs per row (default 1)] [look file...]
# The default looks: ../shared/looks/every-effect.f1s when it is there, and
# Mood Dreamy, Glamour, Plastic Lens, Sunburn and Black and White Infrared.
# Needs the Debian packages imagemagick, time and mate-backgrounds (installed
# when missing).
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
runs=${2:-1}
shift $(($# < 2 ? $# : 2))
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick time mate-backgrounds; do need $p; done
export VELMO_DATA_DIR=${VELMO_DATA_DIR:-$root/data}
looks=$VELMO_DATA_DIR/Tarnwick/Velmo
work=${REACH_SPEED_DIR:-${TMPDIR:-/tmp}/reach-speed}
mkdir -p "$work/out"
photo=$work/photo24.jpg
[ -f "$photo" ] || convert-im6.q16 /usr/share/backgrounds/mate/nature/Aqua.jpg -resize '6000x4000!' \
    -attenuate 0.3 +noise Gaussian -quality 92 "$photo"

if (($#)); then
  files=("$@")
else
  files=()
  [ -f "$root/../shared/looks/every-effect.f1s" ] && files+=("$root/../shared/looks/every-effect.f1s")
  files+=("$looks/ColorFilm/Mood__Dreamy.f1s" "$looks/ColorFilm/Mood__Glamour.f1s"
    "$looks/ColorFilm/Mood__Plastic Lens.f1s" "$looks/ColorFilm/Mood__Sunburn.f1s"
    "$looks/BlackAndWhite/Classic__Infrared.f1s")
fi

# The stored value of a four-character key in a setting file (UTF-16), empty
# when the file has none.
stored() {
  local key=$1 file=$2 id=0 i
  for ((i = 0; i < 4; i++)); do id=$((id * 256 + $(printf '%d' "'${key:i:1}"))); done
  iconv -f UTF-16 -t UTF-8 "$file" | sed -n "s|.*<param keyid=\"$id\">\([^<]*\)</param>.*|\1|p" | head -n 1
}
on() { awk -v v="${1:-0}" 'BEGIN { exit !(v + 0 > 0) }'; }

# median of the runs: wall user sys peakKB
timed() {
  local i
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    cat "$work/time.txt"
  done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)'
}

printf '%-30s %-12s %7s %7s %8s %9s\n' look setting "wall s" "cpu s" "peak MB" "x stored"
for file in "${files[@]}"; do
  name=$(basename "$file" .f1s)
  case $file in
    */BlackAndWhite/*) filter=bw ;;
    */every-effect.f1s) filter=color ;;
    *) filter=velmo ;;
  esac
  # key, middle and end of its slider, and whether its effect is on
  rows=("stored")
  on "$(stored IRho "$file")" && rows+=("IRhg=50" "IRhg=100")
  { on "$(stored CFbo "$file")" || on "$(stored BWpu "$file")"; } && rows+=("CFbr=50" "CFbr=100")
  on "$(stored CFsa "$file")" && rows+=("CFsr=50" "CFsr=100")
  [[ $filter != bw ]] && rows+=("IMrs=0.5" "IMrs=1.5")
  base=""
  for setting in "${rows[@]}"; do
    args=(--out "$work/out" --format jpg --filter "$filter" --setting "$file")
    [[ $setting != stored ]] && args+=(--set "$setting")
    t=$(timed "$rp" "${args[@]}" "$photo") || continue
    [[ -z $base ]] && base=$(echo "$t" | awk '{print $1}')
    echo "$t" | awk -v n="$name" -v s="$setting" -v b="$base" \
      '{printf "%-30s %-12s %7.2f %7.2f %8.0f %9.2f\n", n, s, $1, $2 + $3, $4 / 1024, $1 / b}'
  done
done
