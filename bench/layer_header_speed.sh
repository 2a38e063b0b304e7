#!/usr/bin/env bash
# What reading a layer picture's header and orientation costs on files made
# to be walked slowly: JPEGs of 0xFF fill bytes, of empty APP2 segments and
# of tiny Exif segments; PNGs of empty private chunks before and after their
# pixels and with a large eXIf chunk; GIFs of empty application extensions
# and of empty comments; a BMP of RLE escapes that move by nothing, a PNG
# of a large XMP packet, JPEGs of empty comments and Huffman tables, a GIF
# of millions of one-pixel frames (bench/layer_header_speed/hostile_files.py
# makes them, each of 640x400 pixels, up to the 256 MiB a layer picture may
# have); and files made to go around the readers' bounds: a 6000x6000 CMYK
# progressive JPEG of one AC scan repeated 16,000 times, 16x16 PNGs whose
# text chunk claims 256 MB and 2 GB more than they hold; icons whose PNG
# picture has 100 or 1,600 zTXt chunks of 8 MB inflated, or is 5000x5000
# where its directory tells 16x16, beside three icons ImageMagick writes (a
# PNG picture of 256x256, bitmaps of 64, 32 and 16, a cursor of 48x48);
# strips of millions of pixels one pixel high or wide (PNG, gray PNG, BMP),
# and of 65,535, the most a side may have; 100x100 GIFs whose image's codes
# name a run of 3,839 pixels over and over far past its last pixel, of
# 156 KB and four times as large again and again up to 256 MB; portable
# pictures of text and of 16-bit samples, and XPMs of large colour tables,
# which Qt decoded for seconds.
# One row per file and build: what the header tells, the processor seconds
# of the header read (ReadLayerPictureHeader, which reads the orientation
# too; target: at least 200 MB/s), of the orientation read alone
# (LayerPictureOrientation, as a decode reads it again) and the peak memory
# of both (target: at most 64 MB), on one core. A run is stopped after
# LAYER_HEADER_SPEED_LIMIT seconds (default 60), a render after
# LAYER_HEADER_SPEED_RENDER_LIMIT (default 600).
#
# Then each file as the one layer of a double exposure on a 2560x1600 photo
# through bench/render_photos, on one core, with each build (the whole
# render: its header, orientation and whole-length walks, the check before a
# batch, which render_photos runs as the program's box does, and the
# render's decode; target: within 3 s of processor for a file of up to
# 256 MB), and 64 hard
# links of those named in LAYER_HEADER_SPEED_LINKED (default the PNG whose
# text chunk claims 256 MB and the GIF of codes of 156 KB) as 64 layers on all cores, which the layers take
# as different pictures (an empty LAYER_HEADER_SPEED_LINKED leaves them
# out): wall and processor seconds, peak memory and the render's result
# (LAYER_HEADER_SPEED_RENDERS=0 leaves all renders out).
#
# Usage, from the project's root after a build:
#   bench/layer_header_speed.sh [build folder (default build)] [earlier build folder]
# The files are made at run time under $LAYER_HEADER_SPEED_DIR (default
# /tmp/layer-header-speed), about 3 GB, and kept for the next run; never
# commit them. LAYER_HEADER_SPEED_FILES names some of them (separated by
# spaces). Needs the Debian packages imagemagick, time and mate-backgrounds.
set -euo pipefail
root=$PWD
build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
tool=bench/layer_header_speed/layer_header_speed
[ -x "$build/$tool" ] || { echo "no $build/$tool: build the project first"; exit 1; }
[[ -z $before || -x $before/$tool ]] || { echo "no $before/$tool"; exit 1; }
linked=(${LAYER_HEADER_SPEED_LINKED-png-claim-256m.png gif-codes-156k.gif})
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick time mate-backgrounds; do need $p; done
im() { convert-im6.q16 "$@"; }
limit=${LAYER_HEADER_SPEED_LIMIT:-60}
render_limit=${LAYER_HEADER_SPEED_RENDER_LIMIT:-600}

work=${LAYER_HEADER_SPEED_DIR:-${TMPDIR:-/tmp}/layer-header-speed}
# A data folder of its own, the files among its textures, where a layer
# list's names reach them.
data=$work/data
textures=$data/Tarnwick/Velmo/Textures
hostile=$textures/Hostile
mkdir -p "$work/out" "$hostile"
for f in "$root"/data/Tarnwick/Velmo/*; do
  [[ $(basename "$f") == Textures ]] || ln -sfn "$f" "$data/Tarnwick/Velmo/$(basename "$f")"
done
cp -n "$root"/data/Tarnwick/Velmo/Textures/*.png "$textures/"
export VELMO_DATA_DIR=$data

nature=/usr/share/backgrounds/mate/nature
[ -f "$work/base.jpg" ] || im "$nature/Wood.jpg" -resize '640x400!' -quality 90 "$work/base.jpg"
[ -f "$work/base.png" ] || im "$work/base.jpg" "png24:$work/base.png"
[ -f "$work/base.gif" ] || im "$work/base.jpg" -colors 256 "$work/base.gif"
[ -f "$work/base-cmyk.jpg" ] ||
  im -size 6000x6000 xc:'#8090a0' -colorspace CMYK -interlace JPEG -quality 90 "$work/base-cmyk.jpg"
[ -f "$work/photo2560.jpg" ] ||
  im "$nature/Aqua.jpg" -resize '2560x1600!' -attenuate 0.3 +noise Gaussian -quality 92 \
    "$work/photo2560.jpg"
files=(jpeg-fill-1m.jpg jpeg-fill-16m.jpg jpeg-fill-64m.jpg jpeg-fill-256m.jpg
  jpeg-app2-67m.jpg jpeg-exif-1m.jpg png-chunks-22m.png png-after-1.4m.png png-exif-1m.png
  png-exif-10m.png png-exif-210m.png gif-extensions-85m.gif gif-comments-85m.gif
  jpeg-cmyk-scans-16k.jpg png-claim-256m.png png-claim-2g.png bmp-rle8-deltas-64m.bmp
  png-xmp-elements-262m.png jpeg-com-67m.jpg jpeg-dht-12m.jpg gif-frames-10m.gif
  icon-png-256.ico icon-bmp-64-32-16.ico cursor-48.cur ico-ztxt-100.ico ico-ztxt-1600.ico
  ico-16-over-5000.ico
  png-wide-100m.png png-wide-gray-100m.png png-wide-36m.png png-tall-100m.png bmp-wide-36m.bmp
  png-wide-65535.png png-tall-65535.png bmp-wide-65535.bmp bmp-tall-65535.bmp
  gif-codes-156k.gif gif-codes-608k.gif gif-codes-2.4m.gif gif-codes-9.6m.gif gif-codes-38m.gif
  gif-codes-154m.gif gif-codes-256m.gif
  ppm-text-216m.ppm ppm-text-256m.ppm pgm-text16-216m.pgm ppm-raw16-216m.ppm pgm-comment-256m.pgm
  xpm-colours-65536-145m.xpm xpm-colours-65536-252m.xpm xpm-colours-4096-32m.xpm
  xpm-colours-4096-128m.xpm xpm-colours-4096-252m.xpm xpm-1px-5m-colours-90m.xpm
  xpm-1px-14m-colours-252m.xpm xpm-1m-colours-1024.xpm xpm-1m-colours-6000.xpm
  xpm-256k-colours-6000.xpm xpm-long-lines-67m.xpm)
[[ -n ${LAYER_HEADER_SPEED_FILES:-} ]] && read -r -a files <<<"$LAYER_HEADER_SPEED_FILES"
[ -f "$hostile/icon-png-256.ico" ] || im "$work/base.png" -resize '256x256!' "$hostile/icon-png-256.ico"
[ -f "$hostile/icon-bmp-64-32-16.ico" ] ||
  im "$work/base.png" -define icon:auto-resize=64,32,16 "$hostile/icon-bmp-64-32-16.ico"
[ -f "$hostile/cursor-48.cur" ] || im "$work/base.png" -resize '48x48!' "$hostile/cursor-48.cur"
python3 "$root/bench/layer_header_speed/hostile_files.py" "$hostile" "$work/base.jpg" \
  "$work/base.png" "$work/base.gif" "$work/base-cmyk.jpg" "${files[@]}" "${linked[@]}"

# Runs a command stopped after a number of seconds: its result ("done",
# "stopped", "failed") and /usr/bin/time's wall user sys peakKB.
timed() {
  local code=0 seconds=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" timeout "$seconds" "$@" >"$work/run.log" 2>&1 ||
    code=$?
  local result=done
  ((code == 124)) && result=stopped
  ((code != 0 && code != 124)) && result=failed
  echo "$result $(tail -n 1 "$work/time.txt")"
}

echo "header read (its orientation read with it), then the orientation alone; one core,"
echo "stopped after $limit s"
printf '%-24s %8s %-6s | %-8s %-30s | %8s %8s %8s %8s\n' file MB build result "what it tells" \
  "header s" "MB/s" "orient s" "peak MB"
for name in "${files[@]}"; do
  bytes=$(stat -c %s "$hostile/$name")
  for side in after ${before:+before}; do
    folder=$build
    [[ $side == before ]] && folder=$before
    read -r result wall user sys peak <<<"$(timed "$limit" taskset -c 0 "$folder/$tool" \
      "$hostile/$name")"
    # picture 640x400 orientation 1 | header 0.1 s, orientation alone 0.1 s processor, ...
    # The reader's own line; a decoder may have said something first.
    line=$(grep -m 1 " | header " "$work/run.log" || true)
    told=${line%% | *} header=nan orientation=nan
    read -r _ header _ _ _ orientation _ <<<"${line#* | }"
    [[ $result == done ]] || told=- header=nan orientation=nan
    awk -v n="$name" -v b="$bytes" -v s="$side" -v r="$result" -v t="$told" -v h="$header" \
      -v o="$orientation" -v m="$peak" 'BEGIN {
        printf "%-24s %8.1f %-6s | %-8s %-30s | %8.3f %8.0f %8.3f %8.1f\n", n, b / 1e6, s, r, t, h,
          (h > 0 ? b / 1e6 / h : 0), o, m / 1024 }'
  done
done

[[ ${LAYER_HEADER_SPEED_RENDERS:-1} == 1 ]] || exit 0
for folder in "$build" ${before:+"$before"}; do
  [ -x "$folder/bench/render_photos/render_photos" ] || { echo "no render_photos in $folder"; exit 1; }
done
# A layer-list text: a double exposure (Normal, unturned, opacity 0.25) of
# each name given.
list() {
  local items="$#*^*0" name
  for name in "$@"; do items+="*^*0*^*$name*^*0*^*1*^*0.25*^*1*^*0*^*0"; done
  printf '%s' "$items"
}
# One render of the photo with the layers given, by the build given, the
# rest of the command before it (taskset): a row.
render() {
  local name=$1 case=$2 side=$3 folder=$4 layers=$5
  shift 5
  read -r result wall user sys peak <<<"$(timed "$render_limit" "$@" \
    "$folder/bench/render_photos/render_photos" --out "$work/out" --format jpg --filter velmo \
    --set "MEly=$layers" "$work/photo2560.jpg")"
  said=$(grep -E '^result|^render_photos:' "$work/run.log" | tail -n 1 || true)
  awk -v n="$name" -v c="$case" -v b="$side" -v r="$result" -v w="$wall" -v u="$user" \
    -v y="$sys" -v m="$peak" -v s="$said" 'BEGIN {
      printf "%-24s %-4s %-6s | %-8s %8.2f %8.2f %8.0f | %s\n", n, c, b, r, w, u + y, m / 1024, s }'
}
echo
echo "as the one layer of a double exposure on a 2560x1600 photo on one core, and as 64"
echo "links of it on all cores (render_photos, stopped after $render_limit s)"
printf '%-24s %-4s %-6s | %-8s %8s %8s %8s | %s\n' file "as" build result "wall s" "cpu s" \
  "peak MB" "render_photos says"
for name in "${files[@]}"; do
  for side in after ${before:+before}; do
    folder=$build
    [[ $side == before ]] && folder=$before
    render "$name" one "$side" "$folder" "$(list "Hostile/$name")" taskset -c 0
  done
done
for name in "${linked[@]}"; do
  stem=${name%.*} suffix=${name##*.}
  links=()
  mkdir -p "$hostile/links-$stem"
  for i in $(seq 0 63); do
    ln -f "$hostile/$name" "$hostile/links-$stem/p$i.$suffix"
    links+=("Hostile/links-$stem/p$i.$suffix")
  done
  for side in after ${before:+before}; do
    folder=$build
    [[ $side == before ]] && folder=$before
    render "$name" 64 "$side" "$folder" "$(list "${links[@]}")"
  done
  rm -rf "$hostile/links-$stem"
done
