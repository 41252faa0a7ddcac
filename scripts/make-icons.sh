#!/usr/bin/env bash
# Renders the application icon's PNG sizes from data/icons/io.github.pixlorn.Pixlorn.svg into
# data/icons/<size>/. The PNGs are committed; run this again only after changing the SVG.
# Needs ImageMagick's convert and, for reading SVG, rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"

id=io.github.pixlorn.Pixlorn
for tool in convert rsvg-convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "make-icons.sh: $tool is missing (Debian: imagemagick, librsvg2-bin)" >&2
    exit 1
  fi
done

for size in 16 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  # No time stamps in the files, so that rendering the same SVG again changes nothing.
  convert -background none "$id.svg" -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "PNG32:${size}x${size}/$id.png"
done
