#!/usr/bin/env bash
# package.sh -- builds the Debian packages into build/packages/ and checks them.
#
# A build of its own (build/package-build/) with Debian's hardening flags and
# /usr as the prefix, then CPack; every package is then checked with lintian,
# and what it holds with desktop-file-validate, appstreamcli and man. Any
# complaint fails the script. Needs cmake, dpkg-dev, lintian, desktop-file-utils,
# appstream and man-db (tools/install_deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
BUILD_DIR="${BUILD_DIR:-build}"
PACKAGE_BUILD="$BUILD_DIR/package-build"
PACKAGES="$BUILD_DIR/packages"

# Every hardening feature Debian knows, bindnow included.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$PACKAGE_BUILD" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DSNUFFLEWICK_FUZZ=OFF -DCPACK_PACKAGE_DIRECTORY="$PWD/$PACKAGES" \
  > "$PACKAGE_BUILD.configure.log" 2>&1 || { cat "$PACKAGE_BUILD.configure.log"; exit 1; }
# Only what goes into the packages: not the tests and benchmarks of that build.
targets=(snufflewick snufflewick_packaged_files)
if grep -q '^snufflewick-scores:' <(cmake --build "$PACKAGE_BUILD" --target help | sed 's/^\.\.\. //;s/ .*//;s/$/:/'); then
  targets+=(snufflewick-scores)
fi
cmake --build "$PACKAGE_BUILD" -j"$JOBS" --target "${targets[@]}"

rm -rf "$PACKAGES"
mkdir -p "$PACKAGES"
(cd "$PACKAGE_BUILD" && cpack -G DEB -B "$PWD/../packages" > cpack.log 2>&1) \
  || { cat "$PACKAGE_BUILD/cpack.log"; exit 1; }
rm -rf "$PACKAGES/_CPack_Packages"

status=0
for deb in "$PACKAGES"/*.deb; do
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb"
  # --fail-on warning: a warning is as bad as an error here.
  if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb"; then
    echo "lintian complains about $(basename "$deb")" >&2
    status=1
  fi
done

# What is inside, checked by the tools that know each format.
contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
for deb in "$PACKAGES"/*.deb; do dpkg-deb -x "$deb" "$contents"; done
for desktop in "$contents"/usr/share/applications/*.desktop; do
  desktop-file-validate "$desktop" || status=1
done
for metainfo in "$contents"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$metainfo" || status=1
done
for page in "$contents"/usr/share/man/man*/*; do
  # man --warnings prints every complaint on standard error; none is allowed.
  complaints="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  if [ -n "$complaints" ]; then
    echo "$(basename "$page"): $complaints" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "==> packages in $PACKAGES: $(cd "$PACKAGES" && echo *.deb)"
exit "$status"
