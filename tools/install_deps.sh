#!/usr/bin/env bash
# install_deps.sh -- installs the Debian 12 packages the game, its tests and its asset builds need.
# Does nothing (and needs no network) when every package is already installed.
set -euo pipefail

PACKAGES=(
  # building
  build-essential cmake pkg-config
  # the game: SDL 1.2 on its SDL2 compatibility layer, pictures, sound (with Ogg Vorbis)
  libsdl1.2-compat-dev libsdl1.2-compat-shim libsdl-image1.2-dev libsdl-mixer1.2-dev
  # where no window manager places the full-screen window, the game does it through Xlib
  libx11-dev
  # the campaign contact sheet and the tests write their pictures with libpng; the tests hash
  # files with OpenSSL's SHA-256
  libpng-dev libssl-dev
  # replays are deflated with zlib
  zlib1g-dev
  # the game's online high scores: HTTP and JSON
  libcurl4-openssl-dev nlohmann-json3-dev
  # tests: unit tests, the end-to-end runner and its screenshots, window properties (xprop),
  # a window manager for the full-screen runs
  libgtest-dev xvfb xdotool imagemagick python3 python3-pil x11-utils openbox
  # the benchmark's key-to-pixels probe: keys through XTest, the window read through XShm
  libxtst-dev libxext-dev
  # the score service (server/): HTTP, JSON, its two stores; its tests run a PostgreSQL 15
  # cluster of their own; its benchmark loads it with wrk beside a redis-server
  libmicrohttpd-dev nlohmann-json3-dev libsqlite3-dev libpq-dev postgresql-15 wrk redis-server redis-tools
  # its TLS deployment test runs nginx in front with a certificate of openssl's, and reads its page in Chromium
  nginx-light openssl chromium
  # the Debian packages (tools/package.sh) and their checks; the launcher's failure dialog
  dpkg-dev fakeroot lintian desktop-file-utils appstream man-db zenity
  # sanitizer and fuzzing builds; llvm-14 brings llvm-symbolizer, which names the functions in a report
  clang libclang-rt-14-dev llvm-14
  # rebuilding the pictures, fonts, sounds and music
  librsvg2-bin libfreetype-dev fonts-liberation2 fonts-dejavu-core fonts-urw-base35
  fluidsynth fluid-soundfont-gm vorbis-tools sox
  # the campaign curve's plot (bench/campaign_curve.py)
  python3-matplotlib
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi

# Another apt run may hold the dpkg lock for a while: wait and try again.
apt_get() {
  for attempt in 1 2 3 4 5 6; do
    if "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; then
      return 0
    fi
    echo "apt-get $1 failed (attempt $attempt); retrying in 10 s" >&2
    sleep 10
  done
  return 1
}

apt_get update
# Servers the tests start themselves (PostgreSQL, Redis, nginx) are not to run as
# system services: invoke-rc.d asks policy-rc.d, and 101 says "do not start".
policy=/usr/sbin/policy-rc.d
made_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${SUDO[@]}" tee "$policy" >/dev/null
  "${SUDO[@]}" chmod 755 "$policy"
  made_policy=1
fi
apt_get install -y --no-install-recommends "${missing[@]}"
if [ "$made_policy" = 1 ]; then
  "${SUDO[@]}" rm -f "$policy"
fi
