#!/usr/bin/env bash
# A layer picture rewritten in place, by another of the same size, within the
# same second as its previous write, on a file system whose file times hold
# whole seconds (ext4 made with 128-byte inodes, as mke2fs makes small ones):
# the file keeps its stamp exactly (device, inode, size and times). Each round
# waits for a second to begin, writes picture A as the layer of a double
# exposure, starts bench/render_photos on a 2560x1600 photo with it, and
# writes picture B over it in place (dd conv=notrunc, one write) a moment
# later within the same second, the moment moving across the rounds from
# 0.20 s to 0.77 s into the second so that it falls before, during and after
# the reads of the file (its header, the check before the batch, the render's
# decode). A round whose rewrite missed its second (a busy machine) is not
# counted.
# The render's photo is compared with those drawn with A and with B alone:
#   sound    the photo drawn with A or with B whole (which, beside it);
#   torn     a photo written with a picture of neither (rows of both);
#   changed  refused with the words for a layer file changed while it was read;
#   damaged  refused as damaged (a torn decode that failed);
#   other    any other end.
# Prints each round and then one row per build.
#
# Usage, as root (it mounts a loop device), from the project's root after a
# build:
#   bench/same_second_rewrite.sh [build folder (default build)] [earlier build folder] [rounds]
# The image, its mount and the pictures are made under $SAME_SECOND_DIR
# (default /tmp/same-second); the image is unmounted at the end. Needs
# imagemagick, e2fsprogs and mate-backgrounds.
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
rounds=${3:-20}
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick e2fsprogs mate-backgrounds; do need $p; done
im() { convert-im6.q16 -limit memory 2GiB -limit map 4GiB "$@"; }
nature=/usr/share/backgrounds/mate/nature

work=${SAME_SECOND_DIR:-${TMPDIR:-/tmp}/same-second}
mnt=$work/mnt
mkdir -p "$work/out" "$mnt"
if ! mountpoint -q "$mnt"; then
  truncate -s 64M "$work/seconds.img"
  mkfs.ext4 -q -F -I 128 "$work/seconds.img" >/dev/null 2>&1
  mount -o loop "$work/seconds.img" "$mnt" ||
    { echo "cannot mount a loop device here: run as root where mounting is allowed"; exit 1; }
fi
trap 'umount "$mnt"' EXIT
trap 'exit 1' INT TERM

# The data folder on the image: the factory data, the layer among the
# textures.
data=$mnt/data
textures=$data/Tarnwick/Velmo/Textures
mkdir -p "$textures"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
export VELMO_DATA_DIR=$data QT_QPA_PLATFORM=offscreen
layer=$textures/layer.jpg

# Two 6000x4000 JPEGs of different pictures, grainy so that decoding them
# reads for a while (13 MB each), the shorter padded after its end to the
# other's length; and the photo.
[ -f "$work/photo.jpg" ] || im "$nature/Aqua.jpg" -resize '2560x1600!' -quality 92 "$work/photo.jpg"
if [ ! -f "$work/B.jpg" ]; then
  for p in a:Wood b:Storm; do
    im "$nature/${p#*:}.jpg" -resize '6000x4000!' -attenuate 0.4 +noise Gaussian -quality 95 \
      "$work/${p%%:*}.jpg"
  done
  length=$(stat -c %s "$work/a.jpg" "$work/b.jpg" | sort -n | tail -1)
  for p in a b; do
    cp "$work/$p.jpg" "$work/${p^^}.jpg"
    truncate -s "$length" "$work/${p^^}.jpg"
  done
fi

render() {  # program log
  "$1" --out "$work/out" --format jpg --filter velmo --seed 1 \
    --set "MEly=1*^*0*^*0*^*layer.jpg*^*0*^*1*^*0.5*^*1*^*0*^*0" "$work/photo.jpg" >"$2" 2>&1
}
# The photo drawn with one picture, nobody writing it.
reference() {  # program picture out
  cp "$work/$2.jpg" "$layer"
  render "$1" "$work/out/reference.log" || { cat "$work/out/reference.log"; exit 1; }
  mv "$work/out/photo_render.jpg" "$3"
}
now() { date +%s.%N; }
sleep_until() { sleep "$(awk -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; print (d > 0 ? d : 0) }')"; }

printf '%-6s %5s %8s %8s\n' build round "rewrite" outcome
summary=()
for side in after ${before:+before}; do
  folder=$build
  [[ $side == before ]] && folder=$before
  program=$folder/bench/render_photos/render_photos
  reference "$program" A "$work/out/A-$side.jpg"
  reference "$program" B "$work/out/B-$side.jpg"
  declare -A count=([sound]=0 [torn]=0 [changed]=0 [damaged]=0 [other]=0)
  round=0
  attempt=0
  while ((round < rounds)); do
    offset=$(awk -v i="$attempt" 'BEGIN { printf "%.3f", 0.20 + (i % 20) * 0.03 }')
    attempt=$((attempt + 1))
    # The start of a second, with the whole round ahead of it.
    second=$(($(date +%s) + 1))
    sleep_until "$second"
    cp "$work/A.jpg" "$layer"
    rm -f "$work/out/photo_render.jpg"
    render "$program" "$work/out/round.log" &
    pid=$!
    sleep_until "$second.${offset#0.}"
    dd if="$work/B.jpg" of="$layer" bs=16M conv=notrunc status=none
    status=0
    drawn=
    wait $pid || status=$?
    # The rewrite kept the stamp only within the second of the first write.
    if [[ $(stat -c %Z "$layer") != "$second" ]]; then
      printf '%-6s %5s %7ss %8s\n' "$side" - "$offset" missed
      continue
    fi
    if [[ $status == 0 ]] && [ -f "$work/out/photo_render.jpg" ]; then
      if cmp -s "$work/out/photo_render.jpg" "$work/out/A-$side.jpg"; then
        outcome=sound
        drawn=A
      elif cmp -s "$work/out/photo_render.jpg" "$work/out/B-$side.jpg"; then
        outcome=sound
        drawn=B
      else
        outcome=torn
      fi
    elif grep -q "changed while it was read" "$work/out/round.log"; then
      outcome=changed
    elif grep -q "is damaged" "$work/out/round.log"; then
      outcome=damaged
    else
      outcome=other
    fi
    count[$outcome]=$((count[$outcome] + 1))
    round=$((round + 1))
    printf '%-6s %5d %7ss %8s %s\n' "$side" "$round" "$offset" "$outcome" "$drawn"
  done
  summary+=("$(printf '%-6s | %6d %6d %8d %8d %6d' "$side" "${count[sound]}" "${count[torn]}" \
    "${count[changed]}" "${count[damaged]}" "${count[other]}")")
done
printf '\n%-6s | %6s %6s %8s %8s %6s\n' build sound torn changed damaged other
printf '%s\n' "${summary[@]}"
