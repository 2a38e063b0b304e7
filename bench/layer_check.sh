#!/usr/bin/env bash
# What the full check of layer pictures (the box before a batch, the camera
# window's double exposure) holds: one 9000x9000 picture checked alone
# against eight checked side by side, of the kinds whose decoding holds the
# picture whole (a progressive JPEG's blocks, an interlaced PNG's samples),
# through bench/layer_check. One row per kind and build: wall and processor
# seconds and peak memory of one and of eight, and +MB, the peak of eight
# over that of one (target: at most 256).
#
# Usage, from the project's root after a build:
#   bench/layer_check.sh [build folder (default build)] [earlier build folder]
# The pictures are made at run time under $LAYER_CHECK_DIR (default
# /tmp/layer-check), eight hard links of one file, which the check takes as
# pictures of their own; never commit them. Needs libvips-tools, time and
# mate-backgrounds. The pictures the check keeps aside go to the user's cache
# folder (XDG_CACHE_HOME).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in libvips-tools time mate-backgrounds; do need $p; done
work=${LAYER_CHECK_DIR:-${TMPDIR:-/tmp}/layer-check}
mkdir -p "$work"
base=$work/base.v
[ -f "$base" ] || vips thumbnail /usr/share/backgrounds/mate/nature/Wood.jpg "$base" 9000 \
  --height 9000 --size force
declare -A make=(
  [progressive]="jpg[Q=90,interlace]"
  [interlaced]="png[interlace,compression=1]"
)
for kind in progressive interlaced; do
  suffix=${make[$kind]%%[*}
  first=$work/$kind-0.$suffix
  [ -f "$first" ] || vips copy "$base" "$work/$kind-0.${make[$kind]}"
  for i in $(seq 1 7); do ln -f "$first" "$work/$kind-$i.$suffix"; done
done

# wall cpu peakMB of one run of the check
run() {
  local program=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$program" "$@" >"$work/run.log" 2>&1 ||
    { echo "failed: $program" >&2; tail -3 "$work/run.log" >&2; echo "nan nan nan"; return 0; }
  awk '{ printf "%.2f %.2f %.0f\n", $1, $2 + $3, $4 / 1024 }' "$work/time.txt"
}

printf '%-12s %-6s | %7s %7s %7s | %7s %7s %7s | %7s\n' kind build "1 wall" "1 cpu" "1 MB" \
  "8 wall" "8 cpu" "8 MB" "+MB"
for kind in progressive interlaced; do
  suffix=${make[$kind]%%[*}
  eight=()
  for i in $(seq 0 7); do eight+=("$work/$kind-$i.$suffix"); done
  for side in after ${before:+before}; do
    folder=$build
    [[ $side == before ]] && folder=$before
    program=$folder/bench/layer_check/layer_check
    read -r ow oc om <<<"$(run "$program" "${eight[0]}")"
    read -r mw mc mm <<<"$(run "$program" "${eight[@]}")"
    printf '%-12s %-6s | %7s %7s %7s | %7s %7s %7s | %+7.0f\n' "$kind" "$side" "$ow" "$oc" "$om" \
      "$mw" "$mc" "$mm" "$((mm - om))"
  done
done
