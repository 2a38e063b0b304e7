#!/usr/bin/env bash
# Times the looks that blur at every width their sliders offer, and what
# they hold: each look of the list on one 24-megapixel JPEG through
# bench/render_photos, once as it is stored and once for each key that sets
# how far a look reads around a pixel (halation spread, film blur radius,
# sharpen radius, image resize), at the middle and at the end of its slider,
# where that key's effect is on in the look. Then, on the every-effect look:
# every blur-like key at its end together, every ranged key at its end (also
# on three threads, against the look as stored on three, where the render's
# threads are others), and a few random looks drawn with fixed seeds; a Black
# and White look with every effect on (Push 3200 with halation, film blur,
# sharpening, vignette distortion, dust, scratches, inks and colour
# contrast), as stored and with its blur-like keys at their ends; and the
# every-effect (every key at its end again) and Black and White rows on a
# 96-megapixel JPEG.
#
# One row per render: wall time, processor time, peak memory (the process's
# peak resident size), bytes a pixel (that peak over the photo's pixels), and
# the wall and processor time against the look as stored on the same photo.
# With a second build (-b), each row is rendered by both builds in turn, the
# runs of one row interleaved (before, after, before, ...), and the before
# columns come first.
#
# Usage, from the project's root after a build:
#   bench/reach_speed.sh [-b before-build] [-r runs] [-t threads] [-s 24|96|both]
#                        [build (default build)] [look file...]
# runs: per row and build, the median is shown (default 1); threads: of the
# render (default: every core); -s: the photo sizes (default both). The
# default looks: every-effect.f1s of ../shared/looks (or ../../shared/looks)
# when it is there, Mood
# Dreamy, Glamour, Plastic Lens, Sunburn and Black and White Infrared; named
# looks replace them, and only the every-effect look (a file named
# every-effect.f1s) gets the rows of every key together. Needs the Debian
# packages imagemagick, time and mate-backgrounds (installed when missing).
set -euo pipefail
root=$PWD
# shellcheck source=bench/lib/renders.sh
source "$(dirname "$0")/lib/renders.sh"
before=""
runs=1
threads=0
sizes=both
while getopts "b:r:t:s:" option; do
  case $option in
    b) before=$(cd "$OPTARG" && pwd) ;;
    r) runs=$OPTARG ;;
    t) threads=$OPTARG ;;
    s) sizes=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "${1:-build}" && pwd)
(($#)) && shift
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
builds=("$build")
if [[ -n $before ]]; then
  [ -x "$before/bench/render_photos/render_photos" ] || { echo "no render_photos in $before"; exit 1; }
  builds=("$before" "$build")
fi
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick time mate-backgrounds; do need $p; done
export VELMO_DATA_DIR=${VELMO_DATA_DIR:-$root/data}
looks=$VELMO_DATA_DIR/Tarnwick/Velmo
work=${REACH_SPEED_DIR:-${TMPDIR:-/tmp}/reach-speed}
mkdir -p "$work/out"
photo24=$work/photo24.jpg
[ -f "$photo24" ] || convert-im6.q16 /usr/share/backgrounds/mate/nature/Aqua.jpg -resize '6000x4000!' \
    -attenuate 0.3 +noise Gaussian -quality 92 "$photo24"
[[ $sizes != 24 ]] && bench_enlarged "$rp" "$work" photo96 12000 "$photo24" >/dev/null

# The shared folder beside the project's checkout (or beside its worktrees' folder).
every=$root/../shared/looks/every-effect.f1s
[ -f "$every" ] || every=$root/../../shared/looks/every-effect.f1s
if (($#)); then
  files=("$@")
else
  files=()
  [ -f "$every" ] && files+=("$every")
  files+=("$looks/ColorFilm/Mood__Dreamy.f1s" "$looks/ColorFilm/Mood__Glamour.f1s"
    "$looks/ColorFilm/Mood__Plastic Lens.f1s" "$looks/ColorFilm/Mood__Sunburn.f1s"
    "$looks/BlackAndWhite/Classic__Infrared.f1s")
fi
push=$looks/BlackAndWhite/Classic__Push\ 3200.f1s
# Every Black and White effect on over Push 3200's own (push processing, grain).
bwEvery="IRho=60 CFbo=40 CFsa=100 EXda=40 DSst=40 DSss=40 BW1s=40 BW2s=30 IRco=30"
ends="IRhg=100 CFbr=100 CFsr=100"

# The stored value of a four-character key in a setting file (UTF-16), empty
# when the file has none.
stored() {
  local key=$1 file=$2 id=0 i
  for ((i = 0; i < 4; i++)); do id=$((id * 256 + $(printf '%d' "'${key:i:1}"))); done
  iconv -f UTF-16 -t UTF-8 "$file" | sed -n "s|.*<param keyid=\"$id\">\([^<]*\)</param>.*|\1|p" | head -n 1
}
on() { awk -v v="${1:-0}" 'BEGIN { exit !(v + 0 > 0) }'; }
filterOf() {
  case $1 in
    */BlackAndWhite/*) echo bw ;;
    */every-effect.f1s) echo color ;;
    *) echo velmo ;;
  esac
}
# The overrides a render_photos option draws (every key at its end, random
# keys), as KEY=value words that every build's --set takes.
drawn() {
  "$rp" --out "$work/out" --filter "$1" --setting "$2" --print-keys "$3" ${4:+"$4"} "$photo24" 2>/dev/null
}

# One render by build $1, the rest render_photos' arguments: "wall cpu peakKB";
# on rowThreads threads where that is set.
rowThreads=""
once() {
  local b=$1
  shift
  /usr/bin/time -f "$bench_time_format" -o "$work/time.txt" "$b/bench/render_photos/render_photos" \
    --threads "${rowThreads:-$threads}" --out "$work/out" --format jpg "$@" >/dev/null 2>&1 ||
    { echo "failed: $*" >&2; return 1; }
  bench_times "$work/time.txt"
}

printf '%-24s %-22s %4s' look setting MP
for b in "${builds[@]}"; do
  tag=after
  [[ $b == "$before" ]] && tag=before
  printf ' | %-6s %7s %7s %8s %6s %6s %6s' "$tag" "wall s" "cpu s" "peak MB" "B/px" "xwall" "xcpu"
done
printf '\n'
declare -A baseWall baseCpu
# row NAME SETTING MEGAPIXELS PHOTO ARGS...: the render on every build, runs
# interleaved, the median of each build's runs by wall time.
row() {
  local name=$1 setting=$2 mp=$3 photo=$4 i b
  shift 4
  declare -A results=()
  for ((i = 0; i < runs; i++)); do
    for b in "${builds[@]}"; do
      results[$b]+="$(once "$b" "$@" "$photo")"$'\n'
    done
  done
  printf '%-24s %-22s %4s' "${name:0:24}" "${setting:0:22}" "$mp"
  for b in "${builds[@]}"; do
    local median key="$b|$name|$mp"
    median=$(printf '%s' "${results[$b]}" | sed '/^$/d' | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)')
    [[ $setting == stored ]] && { baseWall[$key]=${median%% *}; baseCpu[$key]=$(echo "$median" | awk '{print $2}'); }
    echo "$median" | awk -v mp="$mp" -v bw="${baseWall[$key]:-0}" -v bc="${baseCpu[$key]:-0}" '{
      printf " | %-6s %7.2f %7.2f %8.0f %6.1f %6.2f %6.2f", "", $1, $2, $3 / 1024, $3 * 1024 / (mp * 1e6),
        (bw > 0 ? $1 / bw : 0), (bc > 0 ? $2 / bc : 0) }'
  done
  printf '\n'
}
sets() { local w out=(); for w in $1; do out+=(--set "$w"); done; printf '%s\n' "${out[@]}"; }

for size in 24 96; do
  [[ $sizes == both || $sizes == "$size" ]] || continue
  photo=$work/photo$size.jpg
  for file in "${files[@]}"; do
    name=$(basename "$file" .f1s)
    filter=$(filterOf "$file")
    base=(--filter "$filter" --setting "$file")
    row "$name" stored "$size" "$photo" "${base[@]}"
    if [[ $size == 24 ]]; then
      on "$(stored IRho "$file")" && for s in IRhg=50 IRhg=100; do row "$name" "$s" "$size" "$photo" "${base[@]}" --set "$s"; done
      { on "$(stored CFbo "$file")" || on "$(stored BWpu "$file")"; } &&
        for s in CFbr=50 CFbr=100; do row "$name" "$s" "$size" "$photo" "${base[@]}" --set "$s"; done
      on "$(stored CFsa "$file")" && for s in CFsr=50 CFsr=100; do row "$name" "$s" "$size" "$photo" "${base[@]}" --set "$s"; done
      [[ $filter != bw ]] && for s in IMrs=0.5 IMrs=1.5; do row "$name" "$s" "$size" "$photo" "${base[@]}" --set "$s"; done
    fi
    [[ $(basename "$file") == every-effect.f1s ]] || continue
    mapfile -t e < <(sets "$ends")
    row "$name" "blur-like keys at end" "$size" "$photo" "${base[@]}" "${e[@]}"
    [[ $size == 96 ]] && row "$name" "IRhg=100" "$size" "$photo" "${base[@]}" --set IRhg=100
    mapfile -t e < <(drawn "$filter" "$file" --every-key-at-end | sed 's/^/--set\n/')
    row "$name" "every key at end" "$size" "$photo" "${base[@]}" "${e[@]}"
    if [[ $threads != 3 ]]; then
      rowThreads=3
      row "$name, 3 threads" stored "$size" "$photo" "${base[@]}"
      row "$name, 3 threads" "every key at end" "$size" "$photo" "${base[@]}" "${e[@]}"
      rowThreads=""
    fi
    [[ $size == 24 ]] || continue
    for seed in 1 2 3; do
      mapfile -t e < <(drawn "$filter" "$file" --random-keys "$seed" | sed 's/^/--set\n/')
      row "$name" "random keys, seed $seed" "$size" "$photo" "${base[@]}" "${e[@]}"
    done
  done
  mapfile -t e < <(sets "$bwEvery")
  bw=(--filter bw --setting "$push" "${e[@]}")
  row "b&w every effect" stored "$size" "$photo" "${bw[@]}"
  if [[ $size == 24 ]]; then
    for s in $ends; do row "b&w every effect" "$s" "$size" "$photo" "${bw[@]}" --set "$s"; done
  fi
  mapfile -t e < <(sets "$ends")
  row "b&w every effect" "blur-like keys at end" "$size" "$photo" "${bw[@]}" "${e[@]}"
done
