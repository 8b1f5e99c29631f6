#!/usr/bin/env bash
# install_deps.sh -- installs the Debian 12 packages the game, its tests and its asset builds need.
# Does nothing (and needs no network) when every package is already installed.
#
# The servers among them (PostgreSQL, Redis, nginx) are installed for the tests,
# which start servers of their own: nothing installed here is started now, and
# no service it brings is enabled for boot.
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
  # the Debian packages (tools/package.sh) and their checks; the launcher's failure dialogs
  # (xmessage comes with x11-utils above)
  dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream man-db piuparts debootstrap zenity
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

# Service units that boot starts, as links in the .wants folders.
boot_services() {
  find /etc/systemd/system -path '*.wants/*.service' -printf '%f\n' 2>/dev/null | sort -u
}

# While installing, invoke-rc.d and deb-systemd-invoke ask policy-rc.d,
# whose status 101 says: start nothing. One that is there already is left alone.
POLICY=/usr/sbin/policy-rc.d
own_policy=""
if [ ! -e "$POLICY" ]; then
  printf '#!/bin/sh\n# tools/install_deps.sh: no service starts while it installs.\nexit 101\n' \
    | "${SUDO[@]}" tee "$POLICY" > /dev/null
  "${SUDO[@]}" chmod 755 "$POLICY"
  own_policy=1
  trap '"${SUDO[@]}" rm -f "$POLICY"' EXIT
fi
enabled_before="$(boot_services)"

apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"

# The services the packages just installed enabled for boot are disabled again:
# the tests start the servers they need themselves. Without systemd (a chroot,
# a container) the links that enabling made are taken away by hand.
boot_links() {
  find /etc/systemd/system -path "*.wants/$1" 2>/dev/null
}
newly_enabled="$(comm -13 <(echo "$enabled_before") <(boot_services))"
for unit in $newly_enabled; do
  if command -v systemctl > /dev/null; then
    "${SUDO[@]}" systemctl disable --quiet "$unit" > /dev/null 2>&1 || true
  fi
  for link in $(boot_links "$unit"); do
    "${SUDO[@]}" rm -f "$link"
  done
done
if [ -n "$newly_enabled" ]; then
  echo "Not enabled for boot (the tests start their own servers): $(echo $newly_enabled)"
fi
if [ -n "$own_policy" ]; then
  echo "No service was started while installing (policy-rc.d)."
fi
