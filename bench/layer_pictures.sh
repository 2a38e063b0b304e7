#!/usr/bin/env bash
# What layer pictures cost a render: the three cases of many pictures against
# the same lists naming one picture 64 times, on a 2560x1600 and a
# 24-megapixel photo, through bench/render_photos. One row per render:
# process wall time, processor time and peak memory, and the ratios of the
# many-pictures lists to the one-picture lists (time) and their difference
# (memory). The cases:
#   exposure: a double exposure of 64 different 24-megapixel JPEGs (MEly,
#             Normal, unturned, opacity 0.5), the Velmo look's defaults;
#   large:    a Color Film look naming 64 different 6000x4000 pictures in
#             each of its three lists (TFly, MEly, LLly);
#   factory:  64 layers a list, cycling through the 13 factory textures.
# With a second build folder (the build of main before the change) each row
# is run with both, one after the other, and printed side by side.
#
# Usage, from the project's root after a build:
#   bench/layer_pictures.sh [build folder (default build)] [earlier build folder]
# The pictures are made at run time under $LAYER_PICTURES_DIR (default
# /tmp/layer-pictures) and kept there for the next run; never commit them.
# Needs the Debian packages imagemagick, time and mate-backgrounds (installed
# when missing).
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
[[ -z $before || -x $before/bench/render_photos/render_photos ]] ||
  { echo "no render_photos in $before"; exit 1; }
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick time mate-backgrounds; do need $p; done
im() { convert-im6.q16 "$@"; }

work=${LAYER_PICTURES_DIR:-${TMPDIR:-/tmp}/layer-pictures}
# A data folder of its own: the factory data, and the large pictures beside
# the factory textures, where a look's names may reach them.
data=$work/data
textures=$data/Tarnwick/Velmo/Textures
mkdir -p "$work/out" "$textures/Large"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
cp -n "$root"/data/Tarnwick/Velmo/Textures/*.png "$textures/"
export VELMO_DATA_DIR=$data

nature=/usr/share/backgrounds/mate/nature
[ -f "$work/photo2560.jpg" ] ||
  im "$nature/Aqua.jpg" -resize '2560x1600!' -quality 92 "$work/photo2560.jpg"
[ -f "$work/photo24.jpg" ] ||
  im "$nature/Aqua.jpg" -resize '6000x4000!' -attenuate 0.3 +noise Gaussian -quality 92 \
    "$work/photo24.jpg"
# 64 different 6000x4000 JPEGs: one noisy picture turned through 64 hues and
# shifted, so that no two decode alike.
base=$work/large-base.jpg
[ -f "$base" ] ||
  im "$nature/Wood.jpg" -resize '6000x4000!' -attenuate 0.4 +noise Gaussian -quality 90 "$base"
for i in $(seq 0 63); do
  f=$textures/Large/large$i.jpg
  [ -f "$f" ] || im "$base" -roll +$((i * 89))+$((i * 53)) -modulate 100,100,$((40 + i * 2)) \
    -quality 90 "$f"
done
factory=(AmberLeak BurntEdge CoffeeStains CrumpledPaper DustAndHairs EdgeLeak FilmCodeEdge
  GrungeEdges NegativeCarrier PeeledEdge ScallopEdge SunburnLeak Viewfinder)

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
# Appends to the array named $1 one setting for each of the three lists, each
# the list() of the rest of the arguments.
every_list() {
  local -n into=$1
  shift
  local key
  for key in TFly MEly LLly; do into+=("$key=$(list "$@")"); done
}
many=() one=() cycle=() first=()
for i in $(seq 0 63); do many+=("Large/large$i.jpg") one+=("Large/large0.jpg"); done
for name in "${factory[@]}"; do cycle+=("$name.png"); done
first=("AmberLeak.png")

# wall user sys peakKB of one render
timed() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 ||
    { echo "failed: $*" >&2; echo "nan nan nan nan"; return 0; }
  cat "$work/time.txt"
}

# The render of one case with one program: its figures.
run() {
  local program=$1 photo=$2 filter=$3
  shift 3
  local args=(--out "$work/out" --format jpg --filter "$filter")
  for s in "$@"; do args+=(--set "$s"); done
  timed "$program" "${args[@]}" "$photo"
}

printf '%-9s %-6s %-10s %8s %8s %8s %7s %8s' case photo lists "wall s" "cpu s" "peak MB" "x time" "+MB"
[[ -n $before ]] && printf ' | %8s %8s %8s %7s %8s' "wall s" "cpu s" "peak MB" "x time" "+MB"
printf '\n'
for photo in photo2560 photo24; do
  for c in exposure large factory; do
    case $c in
      exposure)
        filter=velmo
        a=("MEly=$(list 0 1 0.5 "${many[@]}")")
        b=("MEly=$(list 0 1 0.5 "${one[@]}")") ;;
      large)
        filter=color a=() b=()
        every_list a 2 0 0.3 "${many[@]}"
        every_list b 2 0 0.3 "${one[@]}" ;;
      factory)
        filter=color a=() b=()
        every_list a 1 0 0.3 "${cycle[@]}"
        every_list b 1 0 0.3 "${first[@]}" ;;
    esac
    for program in "$rp" ${before:+"$before/bench/render_photos/render_photos"}; do
      one_run=$(run "$program" "$work/$photo.jpg" $filter "${b[@]}")
      many_run=$(run "$program" "$work/$photo.jpg" $filter "${a[@]}")
      echo "$program $one_run $many_run" >>"$work/raw.txt"
      eval "r_$([[ $program == "$rp" ]] && echo after || echo before)=(\$one_run \$many_run)"
    done
    for lists in one many; do
      printf '%-9s %-6s %-10s' $c ${photo#photo} "$([[ $lists == one ]] && echo 'one x64' || echo '64 apart')"
      for side in after before; do
        [[ $side == before && -z $before ]] && continue
        eval "r=(\"\${r_$side[@]}\")"
        [[ $side == before ]] && printf ' |'
        if [[ $lists == one ]]; then
          awk -v w="${r[0]}" -v u="${r[1]}" -v s="${r[2]}" -v m="${r[3]}" \
            'BEGIN { printf " %8.2f %8.2f %8.0f %7s %8s", w, u + s, m / 1024, "", "" }'
        else
          awk -v w="${r[4]}" -v u="${r[5]}" -v s="${r[6]}" -v m="${r[7]}" -v bw="${r[0]}" \
            -v bu="${r[1]}" -v bs="${r[2]}" -v bm="${r[3]}" \
            'BEGIN { printf " %8.2f %8.2f %8.0f %7.2f %+8.0f", w, u + s, m / 1024, w / bw, (m - bm) / 1024 }'
        fi
      done
      printf '\n'
    done
  done
done
