#!/usr/bin/env bash
# Times a far-reaching look under address-space caps (ulimit -v), from none
# down to the smallest the render is accepted under: the every-effect look
# with the glow, film blur and sharpen widths (IRhg, CFbr, CFsr) at their
# ends, on a 24- and a 96-megapixel JPEG enlarged from mate-backgrounds'
# Storm.jpg by render_photos itself (and, with -l, on the largest photo the
# program accepts at 8 bits, 23170 x 15447), on three
# threads. One row per cap: whether the render finished, was refused or
# failed, its processor time (user + system) and its ratio to the render
# under no cap. A render whose working image does not fit is worked as one
# piece on a store of planes (memory and the cache folder's disc) rather
# than cut, so the ratio stays near 1.
#
# Usage, from the project's root after a build:
#   bench/cut_speed.sh [-l] [-s 24|96|both] [-c "caps in GB..."] [build (default build)] [look]
# look: the every-effect look (default ../shared/looks/every-effect.f1s).
# Needs the Debian packages time and mate-backgrounds.
set -euo pipefail
root=$PWD
# shellcheck source=bench/lib/renders.sh
source "$(dirname "$0")/lib/renders.sh"
largest=0
sizes=both
caps="8 4 3 2.5 2.2 2 1.8 1.6 1.4 1.2 1 0.8 0.6"
while getopts "ls:c:" option; do
  case $option in
    l) largest=1 ;;
    s) sizes=$OPTARG ;;
    c) caps=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "${1:-build}" && pwd)
look=${2:-$root/../shared/looks/every-effect.f1s}
[ -f "$look" ] || look=$root/../../shared/looks/every-effect.f1s
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
[ -f "$look" ] || { echo "no look $look"; exit 1; }
work=${CUT_SPEED_DIR:-${TMPDIR:-/tmp}/cut-speed}
mkdir -p "$work/out"
export VELMO_DATA_DIR=${VELMO_DATA_DIR:-$root/data}
# Storm.jpg, 1920 x 1280: enlarged to 6000 x 4000, 12000 x 8000 and 23170 x 15447.
photo() { bench_enlarged "$rp" "$work" "$@"; }

# One render under a cap in GB (none: no cap): "finished|refused|failed cpu".
render() {
  local file=$1 cap=$2 limit="" status
  [[ $cap != none ]] && limit="ulimit -v $(awk -v g="$cap" 'BEGIN {printf "%d", g * 1024 * 1024}');"
  rm -f "$work/out/"* "$work/time.txt"
  status=0
  bash -c "$limit exec /usr/bin/time -f '$bench_time_format' -o '$work/time.txt' '$rp' --out '$work/out' \
      --format jpg --threads 3 --filter velmo --setting '$look' --set IRhg=100 --set CFbr=100 \
      --set CFsr=100 '$file'" >"$work/log.txt" 2>&1 || status=$?
  local cpu
  read -r _ cpu _ < <(bench_times "$work/time.txt")
  if ((status == 0)) && ls "$work/out/"* >/dev/null 2>&1; then
    echo "finished $cpu"
  elif grep -qi "memory" "$work/log.txt"; then
    echo "refused $cpu"
  else
    echo "failed $cpu"
  fi
}

table() {
  local name=$1 file=$2 base result state cpu
  echo "$name"
  printf '  %-8s %-9s %8s %7s\n' cap result "cpu s" ratio
  read -r state base < <(render "$file" none)
  printf '  %-8s %-9s %8s %7s\n' none "$state" "$base" 1.00
  for cap in $caps; do
    read -r state cpu < <(render "$file" "$cap")
    printf '  %-8s %-9s %8s %7s\n' "${cap}GB" "$state" "$cpu" \
        "$(bench_ratio "$cpu" "$base")"
    [[ $state == finished ]] || break
  done
}

[[ $sizes == 24 || $sizes == both ]] && table "24 MP (6000 x 4000)" "$(photo photo24 6000)"
[[ $sizes == 96 || $sizes == both ]] && table "96 MP (12000 x 8000)" "$(photo photo96 12000)"
if ((largest)); then
  table "357.91 MP (23170 x 15447)" "$(photo photo358 23170)"
fi
