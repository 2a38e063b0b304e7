#!/usr/bin/env bash
# How much processor time a render accepted under an address-space cap
# (ulimit -v) takes against the same render under none, from the least cap
# the render is accepted under up to twice that: every factory look and the
# blur ends (the every-effect look with IRhg and CFbr at 100, CFsr at 1, the
# sharpening's direct kernel, and at 100), on a 24- and a 96-megapixel JPEG
# enlarged from mate-backgrounds' Storm.jpg by render_photos itself, on 3 and
# 8 threads. One row per cap: whether the render finished, was refused or
# failed, its processor time (user + system) and its ratio to the uncapped
# render. The least cap is found from the refusals' own figures ("needs ...
# allows it ..."), a render not refused within a few seconds of processor
# time (ulimit -t: a refusal comes before the first picture, however loaded
# the machine) counting as accepted, so that it costs a moment a cap.
#
# Usage, from the project's root after a build:
#   bench/cut_ratio.sh [-s "24 96"] [-t "3 8"] [-c "1 1.05 1.25 1.5 2"] [-d] [build] [look...]
# looks: setting files, or "ends1" / "ends100" for the blur ends, or "blur1"
# for the every-effect look with its film blur on the direct kernel (its
# narrowest, faint, over the finest grain), which the store cannot take
# (default: every factory look and both blur ends). -c: the caps as
# multiples of the least accepted. -d: the cache folder cannot be written,
# so that no working image is stored and every far look is cut. Needs the
# Debian packages time and mate-backgrounds.
set -euo pipefail
root=$PWD
# shellcheck source=bench/lib/renders.sh
source "$(dirname "$0")/lib/renders.sh"
sizes="24 96"
threadCounts="3 8"
steps="1 1.05 1.25 1.5 2"
while getopts "s:t:c:d" option; do
  case $option in
    d) export XDG_CACHE_HOME=/proc/velmo-no-cache ;;
    s) sizes=$OPTARG ;;
    t) threadCounts=$OPTARG ;;
    c) steps=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "${1:-build}" && pwd)
(($#)) && shift
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
every=$root/../shared/looks/every-effect.f1s
[ -f "$every" ] || every=$root/../../shared/looks/every-effect.f1s
work=${CUT_SPEED_DIR:-${TMPDIR:-/tmp}/cut-speed}
mkdir -p "$work/out"
export VELMO_DATA_DIR=${VELMO_DATA_DIR:-$root/data}
looks=("$@")
if ((${#looks[@]} == 0)); then
  looks=(ends1 ends100)
  while IFS= read -r file; do looks+=("$file"); done < <(find "$root/data" -name '*.f1s' | sort)
fi

# The render_photos arguments of a look, quoted for the shell that runs it.
arguments() {
  case $1 in
    ends1 | ends100)
      echo "--filter velmo --setting '$every' --set IRhg=100 --set CFbr=100 --set CFsr=${1#ends}" ;;
    blur1)
      echo "--filter velmo --setting '$every' --set CGau=false --set CGsa=1 --set CFbo=10 --set CFbr=1" ;;
    */BlackAndWhite/*) echo "--filter bw --setting '$1'" ;;
    *) echo "--filter velmo --setting '$1'" ;;
  esac
}

# One render under a cap in kB (none: no cap), within `seconds` of
# processor time where given: "finished|refused|failed|accepted cpu
# needsMB allowsMB".
render() {
  local file=$1 cap=$2 threads=$3 seconds=$4 look=$5 limit="" status
  [[ $cap != none ]] && limit="ulimit -v $cap;"
  [[ -n $seconds ]] && limit+="ulimit -t $seconds;"
  rm -f "$work/out/"* "$work/time.txt"
  status=0
  # shellcheck disable=SC2046
  bash -c "$limit exec /usr/bin/time -f '$bench_time_format' -o '$work/time.txt' \
      '$rp' --out '$work/out' --format jpg --threads $threads $(arguments "$look") '$file'" \
      >"$work/log.txt" 2>&1 || status=$?
  local cpu refusal
  read -r _ cpu _ < <(bench_times "$work/time.txt")
  refusal=$(bench_refusal "$work/log.txt")
  if ((status == 0)) && ls "$work/out/"* >/dev/null 2>&1; then
    echo "finished $cpu 0 0"
  elif [[ -n $refusal ]]; then
    echo "refused $cpu $refusal"
  elif [[ -n $seconds ]]; then
    echo "accepted $cpu 0 0"
  else
    echo "failed $cpu 0 0"
  fi
}

# The least cap in kB the render is accepted under: up from a cap that is
# refused by what its refusal says is missing, then down by halves of the
# step to within 1%.
least() {
  local file=$1 threads=$2 look=$3 wait=$4 cap=200000 state cpu needs allows low=0 high
  for _ in 1 2 3 4 5 6; do
    read -r state cpu needs allows < <(render "$file" "$cap" "$threads" "$wait" "$look")
    [[ $state == refused ]] || break
    low=$cap
    cap=$(awk -v c="$cap" -v n="$needs" -v a="$allows" 'BEGIN {printf "%d", c + (n - a) * 1000000 / 1024 + 2048}')
  done
  [[ $state == refused ]] && { echo 0; return; }
  high=$cap
  while ((low > 0 && high - low > high / 100)); do
    cap=$(((low + high) / 2))
    read -r state cpu needs allows < <(render "$file" "$cap" "$threads" "$wait" "$look")
    if [[ $state == refused ]]; then low=$cap; else high=$cap; fi
  done
  echo "$high"
}

printf '%-34s %3s %3s %10s %-9s %8s %7s\n' look MP thr "cap kB" result "cpu s" ratio
for size in $sizes; do
  case $size in
    24) file=$(bench_enlarged "$rp" "$work" photo24 6000) wait=3 ;;
    96) file=$(bench_enlarged "$rp" "$work" photo96 12000) wait=8 ;;
    *) echo "sizes: 24 or 96"; exit 2 ;;
  esac
  for threads in $threadCounts; do
    for look in "${looks[@]}"; do
      name=$(basename "$look" .f1s)
      read -r state base _ < <(render "$file" none "$threads" "" "$look")
      printf '%-34s %3s %3s %10s %-9s %8s %7s\n' "$name" "$size" "$threads" none "$state" "$base" 1.00
      low=$(least "$file" "$threads" "$look" "$wait")
      for step in $steps; do
        cap=$(awk -v l="$low" -v s="$step" 'BEGIN {printf "%d", l * s}')
        ((cap > 0)) || break
        read -r state cpu _ < <(render "$file" "$cap" "$threads" "" "$look")
        printf '%-34s %3s %3s %10s %-9s %8s %7s\n' "$name" "$size" "$threads" "$cap" "$state" "$cpu" \
          "$(bench_ratio "$cpu" "$base")"
      done
    done
  done
done
