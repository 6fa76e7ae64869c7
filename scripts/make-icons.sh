#!/usr/bin/env bash
# Renders the icon's PNG sizes for the hicolor theme from src/resources/icons/vistrel.svg.
# The PNGs are kept in the repository, so building needs no SVG renderer; run this after
# changing the SVG (needs rsvg-convert, Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../src/resources/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" vistrel.svg -o "hicolor/${size}x${size}/vistrel.png"
done
