#!/usr/bin/env bash
# What floods of tiny markers cost a photo: Aqua.jpg from Debian's
# mate-backgrounds (1920x1200) as it is, and with 10,000, 100,000 and a
# million empty APP2 markers ("app2_10k", "app2_100k", "app2_1m"), a million
# empty APP1 ("app1_1m") or APP13 ("app13_1m") markers or a million empty
# comments ("com_1m") inserted after its start, each rendered by
# bench/render_photos (pass-through filter, the default look) into a JPEG
# copy. A flood of APP2 markers, where a photo's ICC profile lies, once cost
# the decoder time that grew with the square of their number. One row per
# photo and build: the result, wall, user and system seconds and peak
# memory, each run stopped after 600 s (a stopped run shows "stopped").
# Target: every flood within 3 s of processor.
#
# Usage, from the project's root after a build:
#   bench/photo_markers.sh [build folder (default build)] [earlier build folder]
# The photos are made under $PHOTO_MARKERS_DIR (default /tmp/photo-markers)
# and kept there for the next run; never commit them. PHOTO_MARKERS_ONLY
# names the photos to run, separated by spaces. Needs the Debian packages
# time and mate-backgrounds (installed when missing).
set -euo pipefail
root=$PWD
# shellcheck source=bench/lib/renders.sh
source "$root/bench/lib/renders.sh"
bench_render_builds "$@"
bench_need time mate-backgrounds bc
work=${PHOTO_MARKERS_DIR:-/tmp/photo-markers}
mkdir -p "$work"
export VELMO_DATA_DIR=${VELMO_DATA_DIR:-$root/data}

source=/usr/share/backgrounds/mate/nature/Aqua.jpg
[ -f "$work/plain.jpg" ] || cp "$source" "$work/plain.jpg"
for flood in app2:10k app2:100k app2:1m app1:1m app13:1m com:1m; do
  kind=${flood%:*} count=${flood#*:}
  [ -f "$work/${kind}_$count.jpg" ] || python3 - "$source" "$work/${kind}_$count.jpg" "$kind" \
    "$count" <<'PY'
import sys
source, target, kind, count = sys.argv[1:]
marker = {'app1': b'\xff\xe1', 'app2': b'\xff\xe2', 'app13': b'\xff\xed', 'com': b'\xff\xfe'}[kind]
number = int(count.replace('k', '000').replace('m', '000000'))
data = open(source, 'rb').read()
with open(target, 'wb') as f:
    f.write(data[:2] + (marker + b'\x00\x02') * number + data[2:])
PY
done

photos=(${PHOTO_MARKERS_ONLY:-plain app2_10k app2_100k app2_1m app1_1m app13_1m com_1m})
printf '%-10s %-7s %-8s %8s %8s %8s %8s\n' photo build result "wall s" "user s" "sys s" "peak MB"
for name in "${photos[@]}"; do
  for b in "${builds[@]}"; do
    side=after
    [[ $b != "${builds[0]}" ]] && side=before
    rm -rf "$work/out" && mkdir -p "$work/out"
    code=0
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" timeout 600 \
      "$b/bench/render_photos/render_photos" --filter pass --format jpg --out "$work/out" \
      "$work/$name.jpg" >"$work/run.log" 2>&1 || code=$?
    result=$(sed -n 's/^result \([0-9-]*\),.*/\1/p' "$work/run.log")
    [[ $code == 124 ]] && result=stopped
    [[ -z $result ]] && result="exit $code"
    read -r w u s m < <(tail -n 1 "$work/time.txt") || true
    printf '%-10s %-7s %-8s %8s %8s %8s %8.0f\n' "$name" "$side" "$result" "$w" "$u" "$s" \
      "$(echo "${m:-0} / 1024" | bc -l)"
  done
done
