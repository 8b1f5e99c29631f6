#!/usr/bin/env bash
# package.sh -- builds the Debian packages from debian/ into build/packages/ and checks them.
#
#   snufflewick          the game: launcher, program, menu entry, manual page, icons
#   snufflewick-data     its pictures, fonts, sounds and music (architecture all)
#   snufflewick-scores   the score service
#   and their -dbgsym packages, the source package (.dsc, .tar.xz) and the .changes.
#
# The tree (as committed, with any uncommitted changes, without ignored files)
# is copied, and the copy built twice with dpkg-buildpackage, in two folders;
# the two results must be byte-identical. The copy also gets the files a run
# of ./play.sh leaves in data/ (settings, scores, logs), which the data package
# must not ship: its file list has to be exactly the game's own list of data files.
# Then lintian (pedantic, info tags too), desktop-file-validate, appstreamcli,
# man --warnings and piuparts (install, purge, and the upgrade from the
# previous release, built from its git tag) must all be quiet.
#
# piuparts needs root and debootstrap; without them it is skipped and says so.
# Its minimal Debian 12 chroot and the previous release's packages are built
# once and kept in build/package-cache/ (SNUFFLEWICK_PACKAGE_CACHE moves it).
# Needs dpkg-dev, debhelper, lintian, desktop-file-utils, appstream, man-db,
# piuparts and debootstrap (tools/install_deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022

JOBS="${JOBS:-$(nproc)}"
BUILD_DIR="${BUILD_DIR:-build}"
WORK="$BUILD_DIR/package"
PACKAGES="$BUILD_DIR/packages"
CACHE="${SNUFFLEWICK_PACKAGE_CACHE:-$BUILD_DIR/package-cache}"
mkdir -p "$WORK" "$CACHE"
WORK="$(cd "$WORK" && pwd)"
CACHE="$(cd "$CACHE" && pwd)"

VERSION="$(dpkg-parsechangelog -S Version)"
PREVIOUS="$(dpkg-parsechangelog -o 1 -c 1 -S Version)"
# Each release's commit, for clones that came without the tags.
declare -A RELEASE_COMMITS=([1.0.0]=5f12c173c6a977e68e9fe147d72cbcc9bcc6e892)
ARCH="$(dpkg --print-architecture)"
CHANGES="snufflewick_${VERSION}_${ARCH}.changes"
started=$SECONDS

# ---- building -----------------------------------------------------------------

# Copies the source tree into $1: the files git knows and the new ones it does
# not ignore; outside a git checkout, everything but the build folders.
export_tree() {
  local dest="$1"
  rm -rf "$dest"
  mkdir -p "$dest"
  if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -z -c -o --exclude-standard | while IFS= read -r -d '' file; do
      # A file deleted but not yet committed is listed and not there.
      if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
    done | xargs -0 cp -P --parents -t "$dest"
  else
    tar -c --exclude='./build' --exclude='./build-*' --exclude='./obj-*' . | tar -x -C "$dest"
  fi
}

# What running the game from the source tree leaves in data/.
RUN_LEFTOVERS=(Grubbin.ini Grubbin.ini.bak scores.sqlite scores.log last-run.log replays/last.snreplay)

# One copy of the tree for both builds, so that an edit made meanwhile cannot
# tell them apart; with what a run of the game leaves in data/.
SNAPSHOT="$WORK/tree"
export_tree "$SNAPSHOT"
for name in "${RUN_LEFTOVERS[@]}"; do
  mkdir -p "$(dirname "$SNAPSHOT/data/$name")"
  echo "left by a run of the game" > "$SNAPSHOT/data/$name"
done

# Builds the whole source and binary package set in $1, from a copy of the snapshot.
build_in() {
  local dir="$1" tree="$1/snufflewick-$VERSION"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -a "$SNAPSHOT" "$tree"
  if ! (cd "$tree" && dpkg-buildpackage -us -uc --build=full -j"$JOBS") > "$dir/build.log" 2>&1; then
    tail -n 60 "$dir/build.log"
    echo "dpkg-buildpackage failed in $tree (the whole log: $dir/build.log)" >&2
    exit 1
  fi
}

echo "== building in $WORK/first and $WORK/second"
build_in "$WORK/first"
build_in "$WORK/second"
rm -rf "$SNAPSHOT"
echo "built twice in $((SECONDS - started)) s"

# Every file the build made, by name: the same names, the same bytes.
made() { (cd "$1" && find . -maxdepth 1 -type f \( -name '*.deb' -o -name '*.dsc' -o -name '*.tar.*' \) \
           -printf '%f\n' | sort); }
status=0
if [ "$(made "$WORK/first")" != "$(made "$WORK/second")" ]; then
  echo "the two builds made different files:" >&2
  diff <(made "$WORK/first") <(made "$WORK/second") >&2 || true
  status=1
fi
for file in $(made "$WORK/first"); do
  if ! cmp -s "$WORK/first/$file" "$WORK/second/$file"; then
    echo "not reproducible: $file differs between two builds of the same tree" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "reproducible: $(made "$WORK/first" | wc -l) files byte-identical in two builds"

rm -rf "$PACKAGES"
mkdir -p "$PACKAGES"
cp "$WORK/first"/*.deb "$WORK/first"/*.dsc "$WORK/first"/*.tar.* "$WORK/first"/*.changes \
   "$WORK/first"/*.buildinfo "$PACKAGES/"
for deb in "$PACKAGES"/*.deb; do
  printf '%-48s %9d bytes, installed %6d KiB\n' "$(basename "$deb")" "$(stat -c %s "$deb")" \
    "$(dpkg-deb --field "$deb" Installed-Size)"
done

# ---- what the data package holds ---------------------------------------------------

# Exactly the game's own list of data files, its first settings and the bundled
# demo replays: nothing a run left in data/.
DATA_DIR=usr/share/games/snufflewick
expected_data() {
  {
    local tree="$WORK/first/snufflewick-$VERSION"
    cat "$tree/obj-"*/packaging/data-files.txt
    echo first-run.ini
    (cd "$tree/data" && find demos -name '*.snreplay' 2>/dev/null) || true
  } | sort -u
}
shipped_data() {
  dpkg-deb --fsys-tarfile "$PACKAGES/snufflewick-data_${VERSION}_all.deb" | tar -t | grep -v '/$' \
    | sed -n "s|^\./$DATA_DIR/||p" | sort
}
if ! diff -u --label "the game's data files" --label "snufflewick-data" <(expected_data) <(shipped_data); then
  echo "snufflewick-data ships other files than the game's list of its data files" >&2
  status=1
fi
for deb in "$PACKAGES"/snufflewick_*.deb "$PACKAGES"/snufflewick-scores_*.deb; do
  if dpkg-deb -c "$deb" | grep -q " \./$DATA_DIR/"; then
    echo "$(basename "$deb") holds game data: they belong in snufflewick-data" >&2
    status=1
  fi
done

# ---- the checkers ------------------------------------------------------------------

echo "== lintian"
# --fail-on info,pedantic too: every tag is either mended or overridden with
# its reason in debian/*.lintian-overrides.
lintian_status=0
lintian_report="$(lintian --pedantic -I --fail-on error,warning,info,pedantic --tag-display-limit 0 \
                   "$PACKAGES/$CHANGES" 2>&1)" || lintian_status=$?
grep -v '^running with root privileges is not recommended!$' <<< "$lintian_report" || true
if [ "$lintian_status" -ne 0 ]; then
  echo "lintian complains about the packages" >&2
  status=1
fi

# What is inside, checked by the tools that know each format.
contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
for deb in "$PACKAGES"/*.deb; do dpkg-deb -x "$deb" "$contents"; done
for desktop in "$contents"/usr/share/applications/*.desktop; do
  desktop-file-validate "$desktop" || status=1
done
for metainfo in "$contents"/usr/share/metainfo/*.xml; do
  # The metadata name no web address, so there is nothing for the network checks to fetch.
  appstreamcli validate --pedantic "$metainfo" || status=1
done
for page in "$contents"/usr/share/man/man*/*; do
  # man --warnings prints every complaint on standard error; none is allowed.
  complaints="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  if [ -n "$complaints" ]; then
    echo "$(basename "$page"): $complaints" >&2
    status=1
  fi
done

# ---- piuparts ------------------------------------------------------------------------

# The mirror this machine installs from: the first one its apt sources name.
mirror() {
  local found
  found="$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)"
  [ -n "$found" ] || found="$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\).*/\2/p' \
                                  /etc/apt/sources.list 2>/dev/null | head -n 1)"
  echo "${SNUFFLEWICK_MIRROR:-${found:-http://deb.debian.org/debian}}"
}

# A minimal Debian 12 (debootstrap's minbase), made once.
base_chroot() {
  local base="$CACHE/bookworm-minbase.tgz"
  if [ ! -s "$base" ]; then
    echo "making the minimal Debian 12 chroot for piuparts (once; kept in $base)" >&2
    local root="$CACHE/bookworm-minbase.tmp"
    rm -rf "$root"
    if ! debootstrap --variant=minbase bookworm "$root" "$(mirror)" > "$CACHE/debootstrap.log" 2>&1; then
      tail -n 20 "$CACHE/debootstrap.log" >&2
      rm -rf "$root"
      return 1
    fi
    # A busy machine or mirror drops a connection now and then: apt tries again.
    echo 'Acquire::Retries "5";' > "$root/etc/apt/apt.conf.d/80retries"
    tar -C "$root" -czf "$base.tmp" . && mv "$base.tmp" "$base"
    rm -rf "$root"
  fi
  echo "$base"
}

# The previous release's packages, built from its tag with the package script
# it had, as an apt repository; made once per tag. Prints the folder, or
# nothing (with the reason on standard error) when the tag is not here.
previous_release() {
  local tag="v$PREVIOUS" commit
  # A clone made without tags still holds the release's commit in main's
  # history: the table names it.
  if ! commit="$(git rev-parse -q --verify "$tag^{commit}" 2>/dev/null)" &&
     ! commit="$(git rev-parse -q --verify "${RELEASE_COMMITS[$PREVIOUS]:-none}^{commit}" 2>/dev/null)"; then
    echo "no git tag $tag nor its commit in this clone (git fetch --tags)" >&2
    return 0
  fi
  local repo="$CACHE/release-$PREVIOUS-${commit:0:12}"
  if [ ! -s "$repo/Packages" ]; then
    echo "building the previous release $PREVIOUS from $tag (once; kept in $repo)" >&2
    local tree="$CACHE/release-$PREVIOUS.tree"
    rm -rf "$tree" "$repo"
    mkdir -p "$tree" "$repo.tmp"
    git archive "$commit" | tar -x -C "$tree"
    # Its package script expects a build/ folder to be there already.
    mkdir -p "$tree/build"
    if ! (cd "$tree" && JOBS="$JOBS" tools/package.sh) > "$CACHE/release-$PREVIOUS.log" 2>&1; then
      tail -n 40 "$CACHE/release-$PREVIOUS.log" >&2
      echo "the previous release $PREVIOUS did not build from $tag" >&2
      return 1
    fi
    cp "$tree/build/packages"/*.deb "$repo.tmp/"
    (cd "$repo.tmp" && dpkg-scanpackages --multiversion . > Packages 2>/dev/null)
    mv "$repo.tmp" "$repo"
    rm -rf "$tree"
  fi
  echo "$repo"
}

run_piuparts() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "piuparts: SKIPPED: it needs root (CI runs ./test.sh as root)"
    return 0
  fi
  for tool in piuparts debootstrap; do
    if ! command -v "$tool" > /dev/null; then
      echo "piuparts: SKIPPED: $tool is not installed (tools/install_deps.sh installs it)"
      return 0
    fi
  done
  local base repo log="$WORK/piuparts.log"
  base="$(base_chroot)" || return 1
  repo="$(previous_release)" || return 1
  local args=(-d bookworm -m "$(mirror) main" -b "$base" --pedantic-purge-test -l "$log" --update-retries=5
              --scriptsdir="$PWD/tools/piuparts")
  if [ -n "$repo" ]; then
    # piuparts installs what apt knows of these packages, 1.0.0 from this
    # repository, and upgrades it to the new ones.
    args+=(--bindmount="$repo" --extra-repo="deb [trusted=yes] file://$repo ./")
  else
    echo "piuparts: the upgrade from $PREVIOUS is SKIPPED: no packages of it (see above)"
  fi
  rm -f "$log"
  local piuparts_started=$SECONDS
  if ! piuparts "${args[@]}" "$PACKAGES"/*.deb > /dev/null 2>&1; then
    grep -E '^[0-9:]+ (ERROR|FAIL)|^  ' "$log" | tail -n 60 >&2 || tail -n 60 "$log" >&2
    echo "piuparts failed (the whole log: $log)" >&2
    return 1
  fi
  if [ -n "$repo" ] && ! grep -q "PASS: Installation, upgrade and purging tests" "$log"; then
    echo "piuparts did not test the upgrade from $PREVIOUS (the whole log: $log)" >&2
    return 1
  fi
  echo "piuparts: $(grep -o 'PASS: .*' "$log" | tail -n 1) ($((SECONDS - piuparts_started)) s; $log)"
}
echo "== piuparts"
run_piuparts || status=1

echo "the package step took $((SECONDS - started)) s"
[ "$status" -eq 0 ] && echo "==> packages in $PACKAGES: $(cd "$PACKAGES" && echo *.deb)"
exit "$status"
