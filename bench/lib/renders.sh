# shellcheck shell=bash
# What the render benchmarks share, sourced by them: the photos they enlarge
# with render_photos itself, and the figures they read from /usr/bin/time
# and from a render's refusal. Needs the Debian packages time and
# mate-backgrounds.

# The photo every cut benchmark enlarges: 1920 x 1280.
bench_source=/usr/share/backgrounds/mate/nature/Storm.jpg

# The format bench_times reads: wall seconds, user and system seconds,
# peak resident kB.
# shellcheck disable=SC2034 # read by the benchmarks that source this
bench_time_format='%e %U %S %M'

# bench_enlarged RP WORK NAME SIDE [SOURCE]: WORK/NAME.jpg, SOURCE (default
# bench_source) enlarged by render_photos RP so that its longer side is
# SIDE, made once; prints its path.
bench_enlarged() {
  local rp=$1 work=$2 name=$3 side=$4 source=${5:-$bench_source} stem
  if [ ! -f "$work/$name.jpg" ]; then
    stem=$(basename "${source%.*}")
    mkdir -p "$work/enlarge"
    "$rp" --out "$work/enlarge" --filter pass --upscale-to "$side" "$source" >/dev/null
    mv "$work/enlarge/${stem}_$side.jpg" "$work/$name.jpg"
    rm -rf "$work/enlarge"
  fi
  echo "$work/$name.jpg"
}

# bench_times FILE: "wall cpu peakKB" of a run /usr/bin/time wrote to FILE
# in bench_time_format, cpu being user + system; "0 0 0" where it wrote
# none (the run was killed).
bench_times() {
  awk 'END {if (NF >= 4) printf "%s %.2f %s\n", $1, $2 + $3, $4; else print "0 0 0"}' "$1" 2>/dev/null ||
    echo "0 0 0"
}

# bench_ratio A B: A / B to two decimals, 0 where B is 0.
bench_ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'
}

# bench_refusal LOG: "needsMB allowsMB" of a memory refusal in LOG ("needs
# 1.2 GB ... allows it 0.9 GB"), in decimal MB; empty where it holds none.
bench_refusal() {
  local needs allows
  needs=$(sed -n 's/.*needs\{0,1\} \(at least \)\{0,1\}\([0-9.]*\) \([MG]B\).*/\2 \3/p' "$1" | head -n1 |
    awk '{print ($2 == "GB" ? $1 * 1000 : $1)}')
  allows=$(sed -n 's/.*allows it \([0-9.]*\) \([MG]B\).*/\1 \2/p' "$1" | head -n1 |
    awk '{print ($2 == "GB" ? $1 * 1000 : $1)}')
  [[ -n $needs ]] && echo "$needs ${allows:-0}"
  return 0
}

# bench_render_builds [BUILD] [EARLIER]: sets `builds` to the build folders
# given (default build), each with its render_photos; exits where one has
# none.
bench_render_builds() {
  builds=("$(cd "${1:-build}" && pwd)")
  [[ -n ${2:-} ]] && builds+=("$(cd "$2" && pwd)")
  local b
  for b in "${builds[@]}"; do
    [ -x "$b/bench/render_photos/render_photos" ] || { echo "no render_photos in $b"; exit 1; }
  done
}

# bench_need PACKAGE...: installs each Debian package that is missing.
bench_need() {
  local p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$p" >/dev/null
  done
}
