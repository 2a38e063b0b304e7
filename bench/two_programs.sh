#!/usr/bin/env bash
# Two programs side by side, each of which fits alone but not both: two
# bench/render_photos started together on one photo (mate-backgrounds'
# 5640x3172 Elephants) with the every-effect look
# (../shared/looks/every-effect.f1s, halation spread at its end, IRhg=100):
#  - memory: on a machine taken to have available 1.75 times what
#    one render's process holds at its peak alone (TWO_PROGRAMS_MACHINE_MB
#    to choose it) for this script's processes, whatever else runs on it
#    (VELMO_BENCH_MACHINE_BYTES, which the program reads for benchmarks
#    only);
#  - disc: on a small cache disc of its own (a memory file system of
#    TWO_PROGRAMS_DISC_MB, default 1500, mounted as the cache folder), each
#    render drawing 16 layer pictures as large as the photo (hard links of
#    it, which count as different pictures) under an address-space limit
#    (TWO_PROGRAMS_CAP_MB, default 2500) that sends some to the store.
# First one alone, then two at once (TWO_PROGRAMS_COUNT: as many), sharing
# a runtime folder. One row a program: how it went (started; waited: it held
# more than half the memory one alone holds at its peak only once another
# had ended; refused, with its words), its wall time, its peak resident
# memory (/usr/bin/time -v), and after each set the most they held together
# (sampled every 0.1 s) against what the machine had, or the least the disc
# had free while they ran against the 1 GiB the stores leave it.
#
# Usage, from the project's root after a build, as root (it mounts):
#   bench/two_programs.sh [build folder (default build)]
# TWO_PROGRAMS_PARTS chooses "memory", "disc" or both (the default), and
# TWO_PROGRAMS_COUNT how many start at once (2 to 4, default 2).
# Needs the Debian packages time and mate-backgrounds (installed when
# missing). Its files lie under $TWO_PROGRAMS_DIR (default
# /tmp/two-programs).
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
rp=$build/bench/render_photos/render_photos
[ -x "$rp" ] || { echo "no $rp: build the project first"; exit 1; }
[ "$(id -u)" = 0 ] || { echo "the small cache disc is mounted: run as root"; exit 1; }
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in time mate-backgrounds; do need $p; done
every_effect=$root/../shared/looks/every-effect.f1s
[ -f "$every_effect" ] || every_effect=$root/../../shared/looks/every-effect.f1s
photo=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg
work=${TWO_PROGRAMS_DIR:-${TMPDIR:-/tmp}/two-programs}
disc_mb=${TWO_PROGRAMS_DISC_MB:-1500}
cap_mb=${TWO_PROGRAMS_CAP_MB:-2500}
mkdir -p "$work"

# A data folder of its own: the factory data, and 16 names of the photo
# beside the factory textures, where a look's names reach them.
data=$work/data
textures=$data/Tarnwick/Velmo/Textures
mkdir -p "$textures/Two"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
cp -n "$root"/data/Tarnwick/Velmo/Textures/*.png "$textures/"
cp -n "$photo" "$textures/Two/p0.jpg"
layers="16*^*0"
for i in $(seq 0 15); do
  ((i == 0)) || ln -f "$textures/Two/p0.jpg" "$textures/Two/p$i.jpg"
  layers+="*^*0*^*Two/p$i.jpg*^*0*^*1*^*0.25*^*1*^*0*^*0"
done

# The user's runtime folder, where the programs share their memory.
runtime=$work/runtime
mkdir -p -m 0700 "$runtime"

# The small cache disc, for the disc's runs only.
cache=$work/cache
mkdir -p "$cache"
mounted=0
unmount() { if [[ $mounted == 1 ]]; then umount "$cache" && mounted=0; fi; }
trap unmount EXIT

# Starts one render in the background, its pid in `started`: its name, its
# environment's settings (CAP_MB=n: an address-space limit of n MB), "--"
# and its own arguments.
start() {
  local name=$1 cap=""
  shift
  local settings=()
  while [[ $1 != -- ]]; do
    if [[ $1 == CAP_MB=* ]]; then cap=${1#CAP_MB=}; else settings+=("$1"); fi
    shift
  done
  shift
  (
    [[ -n $cap ]] && ulimit -v $((cap * 1024))
    exec env VELMO_DATA_DIR="$data" XDG_CACHE_HOME="$cache" XDG_RUNTIME_DIR="$runtime" \
      "${settings[@]}" \
      /usr/bin/time -v -o "$work/$name.time" \
      "$rp" --out "$work/out-$name" --format jpg --filter color --setting "$every_effect" \
      --set IRhg=100 "$@" "$photo"
  ) >"$work/$name.log" 2>&1 &
  started=$!
}

# A process's resident memory in kB (0 where it has ended), or with
# `anon` its anonymous part alone, which the machine's reading counts: the
# libraries' pages the programs share count once there.
rss() {
  local kb
  kb=$(awk -v f="${2:-VmRSS}" '$1 == f ":" { print $2 }' "/proc/$1/status" 2>/dev/null || true)
  echo "${kb:-0}"
}

# While any of the given pids runs, every 0.1 s: the resident memory of the
# renders together and the disc's free room. Sets `most` (MB held together
# at most; `mostAnon`, of it anonymous), `least` (MB free at least), and for each pid `grew` (seconds
# from the start until its render held more than `big` MB, none where it
# never did) and `ended` (seconds until it ended).
declare -A grew ended
watch() {
  local held anon free pid child alive mine now begun
  begun=$(date +%s.%N)
  most=0 least=-1 mostAnon=0
  for pid in "$@"; do grew[$pid]="" ended[$pid]=""; done
  while :; do
    alive=0 held=0 anon=0
    now=$(awk -v b="$begun" -v n="$(date +%s.%N)" 'BEGIN { printf "%.1f", n - b }')
    for pid in "$@"; do
      if ! kill -0 "$pid" 2>/dev/null; then
        [[ -n ${ended[$pid]} ]] || ended[$pid]=$now
        continue
      fi
      alive=1 mine=0
      for child in $(pgrep -P "$pid" || true); do
        mine=$((mine + $(rss "$child")))
        anon=$((anon + $(rss "$child" RssAnon)))
      done
      held=$((held + mine))
      [[ -n ${grew[$pid]} ]] || ((mine / 1024 <= ${big:-0})) || grew[$pid]=$now
    done
    [[ $alive == 0 ]] && break
    ((held > most)) && most=$held
    ((anon > mostAnon)) && mostAnon=$anon
    free=$(($(stat -f -c '%a * %S' "$cache")))
    ((least < 0 || free < least)) && least=$free
    sleep 0.1
  done
  most=$((most / 1024)) mostAnon=$((mostAnon / 1024)) least=$((least / 1048576))
}

# A program's row: how it went (waited: it held its room only once one of
# the other pids given had ended), wall seconds, peak MB, and when it grew
# and ended. Sets `wall`, `peak`.
row() {
  local name=$1 pid=${2:-} how words="" other first=""
  shift $(($# < 2 ? $# : 2))
  for other in "$@"; do
    if [[ -z $first ]] || awk -v a="${ended[$other]}" -v b="$first" 'BEGIN { exit !(a < b) }'; then
      first=${ended[$other]}
    fi
  done
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0
    for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$work/$name.time")
  peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$work/$name.time")
  how=started
  if ! grep -q '^result 0' "$work/$name.log"; then
    how=refused
    words=$(grep -m1 -o 'Unable to render.*\|The look needs.*\|the layer pictures.*' \
      "$work/$name.log" || tail -1 "$work/$name.log")
  elif [[ -n $first && -n ${grew[$pid]} ]] &&
    awk -v g="${grew[$pid]}" -v e="$first" 'BEGIN { exit !(g >= e) }'; then
    how=waited
  fi
  printf '  %-7s %-8s wall %6.1f s  peak %5s MB' "$name" "$how" "$wall" "$peak"
  [[ -z $pid ]] || printf '  (over %s MB from %s s, ended at %s s)' "$big" "${grew[$pid]:--}" \
    "${ended[$pid]}"
  printf '\n'
  [[ -z $words ]] || printf '          %s\n' "$words"
}

# Starts TWO_PROGRAMS_COUNT renders at once with the settings and arguments
# given (as start takes them), watches them and gives their rows.
together() {
  local names=(first second third fourth) pids=() i others
  for ((i = 0; i < ${TWO_PROGRAMS_COUNT:-2}; i++)); do
    start "${names[i]}" "$@"
    pids+=("$started")
  done
  watch "${pids[@]}"
  wait "${pids[@]}" || true
  for ((i = 0; i < ${#pids[@]}; i++)); do
    others=("${pids[@]:0:i}" "${pids[@]:i+1}")
    row "${names[i]}" "${pids[i]}" "${others[@]}"
  done
}

parts=${TWO_PROGRAMS_PARTS:-memory disc}
if [[ $parts == *memory* ]]; then
echo "== memory: alone, then ${TWO_PROGRAMS_COUNT:-2} at once"
start alone --
big=0
watch "$started"
wait "$started" || true
row alone
# A render holds its room once it holds more than half its peak alone.
big=$((peak / 2))
machine_mb=${TWO_PROGRAMS_MACHINE_MB:-$((peak * 7 / 4))}
machine=("VELMO_BENCH_MACHINE_BYTES=$((machine_mb * 1048576))")
echo "  the machine taken as having $machine_mb MB available"

together "${machine[@]}" --
echo "  held together at most $most MB ($mostAnon MB anonymous) of the $machine_mb MB the machine had available"

fi

if [[ $parts == *disc* ]]; then
echo "== disc: a cache disc of $disc_mb MB, 16 layer pictures, address space $cap_mb MB"
mount -t tmpfs -o "size=${disc_mb}m" tmpfs "$cache"
mounted=1
start alone "CAP_MB=$cap_mb" -- --set "TFly=$layers"
big=0
watch "$started"
wait "$started" || true
row alone
big=$((peak / 2))
echo "  the disc had at least $least MB free"
together "CAP_MB=$cap_mb" -- --set "TFly=$layers"
echo "  the disc had at least $least MB free of $disc_mb MB (the stores leave at least 1024)"
fi
