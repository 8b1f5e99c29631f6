#!/bin/sh
# build_pictures.sh -- rebuilds every picture in data/, the three glyph tables in gfx/
# and assets/art/MANIFEST.sha256 from the sources in assets/art/.
# Needs /usr/bin/python3 with PIL and rsvg-convert (librsvg2-bin).
set -e
cd "$(dirname "$0")/../.."
exec /usr/bin/python3 -B tools/art/build.py "$@"
