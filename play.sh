#!/usr/bin/env bash
# play.sh -- installs what is missing, builds the game into build/ and starts it from data/.
set -euo pipefail
cd "$(dirname "$0")"

tools/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target snufflewick -j"$(nproc)"
cd data
exec ../build/snufflewick
