#!/bin/sh
# build_sounds.sh -- rebuilds every sound effect and music piece in data/sound/ and assets/sound/MANIFEST.sha256
# from the sources in assets/sound/. Needs /usr/bin/python3, fluidsynth with fluid-soundfont-gm, sox and oggenc
# (vorbis-tools). Give piece or effect names (sndTitle sndEatAnt0 ...) to rebuild only those.
set -e
cd "$(dirname "$0")/../.."
exec /usr/bin/python3 -B tools/sound/build.py "$@"
