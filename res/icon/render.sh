#!/usr/bin/env bash
# Renders the application icon from its SVG sources and assembles the Windows
# icon file. The outputs are committed, so the build never needs to run this;
# run it again after editing any res/icon/*.svg.
#
#   res/icon/render.sh
#
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert. ImageMagick
# hands SVG to rsvg-convert anyway, so it is called directly here.
#
# 16 and 24 px come from the pixel-fitted variants; 32, 48 and 256 px from the
# master, whose edges lie on a grid that divides evenly at those sizes.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
res=$(dirname "$here")

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || {
    echo "render.sh: $tool is missing (run scripts/install-deps)" >&2
    exit 1
  }
done

source_for() {
  case "$1" in
  16 | 24) echo "$here/proclist-$1.svg" ;;
  *) echo "$here/proclist.svg" ;;
  esac
}

sizes=(16 24 32 48 256)
pngs=()
for size in "${sizes[@]}"; do
  png="$here/proclist-$size.png"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$png" "$(source_for "$size")"
  pngs+=("$png")
done

# ImageMagick stores the 256 px image as PNG and the smaller ones as 32-bit
# BMP with alpha. Leaving out the date chunks keeps the file byte-identical
# from one run to the next.
convert "${pngs[@]}" -define png:exclude-chunks=date,time "$res/proclist.ico"

echo "render.sh: wrote ${pngs[*]##*/} and proclist.ico" >&2
