#!/usr/bin/env bash
# Whether a JPEG layer picture drawn smaller than it is comes out better
# decoded at its own size and scaled, or reduced by the decoder's own eighths
# first: for photos of mate-backgrounds at 6000x4000, at sizes just within
# each eighth and half-way to the next smaller, the PSNR of both against an
# independent picture of that size (vips resize, lanczos3, of the picture
# decoded at its own size). One row per size: the eighth the decoder reduces
# to, the size, and the two PSNRs in dB.
#
# Usage, from the project's root after a build:
#   bench/jpeg_reduction.sh [build folder (default build)]
# Needs the Debian packages imagemagick, libvips-tools and mate-backgrounds.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tool=$build/bench/jpeg_reduction/jpeg_reduction
[ -x "$tool" ] || { echo "no $tool: build the project first"; exit 1; }
need() { dpkg -s "$1" >/dev/null 2>&1 || apt-get install -y -o DPkg::Lock::Timeout=600 "$1" >/dev/null; }
for p in imagemagick libvips-tools mate-backgrounds; do need $p; done
work=${JPEG_REDUCTION_DIR:-${TMPDIR:-/tmp}/jpeg-reduction}
mkdir -p "$work"
nature=/usr/share/backgrounds/mate/nature
photos=(Aqua Wood LadyBird Storm)

# PSNR in dB of two pictures of one size.
psnr() {
  vips subtract "$1" "$2" "$work/d.v"
  vips multiply "$work/d.v" "$work/d.v" "$work/s.v"
  awk -v m="$(vips avg "$work/s.v")" 'BEGIN { printf "%.2f", (m > 0 ? 10 * log(255 * 255 / m) / log(10) : 99) }'
}

printf '%-10s %7s %11s %9s %9s\n' photo eighth size scaled reduced
for name in "${photos[@]}"; do
  photo=$work/$name.jpg
  [ -f "$photo" ] || convert-im6.q16 "$nature/$name.jpg" -resize '6000x4000!' -quality 90 "$photo"
  for eighths in 1 2 3 4 5 6 7; do
    for part in 1.00 0.50; do
      # Just within this eighth, and half-way to the next smaller.
      read -r w h < <(awk -v e="$eighths" -v p="$part" 'BEGIN {
        f = (e - 1 + p) / 8; printf "%d %d\n", int(6000 * f), int(4000 * f) }')
      read -r rw rh < <("$tool" "$photo" "$w" "$h" "$work")
      vips resize "$work/whole.png" "$work/reference.v" "$(awk -v w="$w" 'BEGIN { print w / 6000 }')" \
        --vscale "$(awk -v h="$h" 'BEGIN { print h / 4000 }')" --kernel lanczos3
      vips extract_area "$work/reference.v" "$work/reference.png" 0 0 "$w" "$h"
      printf '%-10s %7s %11s %9s %9s\n' "$name" "$eighths/8" "${w}x$h" \
        "$(psnr "$work/scaled.png" "$work/reference.png")" "$(psnr "$work/reduced.png" "$work/reference.png")"
    done
  done
done
