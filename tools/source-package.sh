#!/usr/bin/env bash
# Builds the Debian source package (debian/) and its binary packages as a distribution would,
# twice, in two folders at two times, and checks them:
#   1. dpkg-buildpackage -us -uc in OUT/first/tinyvet, the tests of the build run by dh_auto_test;
#   2. lintian on the .changes (source and binaries), the package's own files and the packaged
#      program played (cmake/PackageCheck.cmake);
#   3. the same build again in OUT/second/another/folder/tinyvet (another path, umask and time
#      zone, later; its tests left out with nocheck), whose .deb files must be byte for byte the
#      first's (diffoscope shows where they differ);
#   4. autopkgtest against the installed packages (debian/tests), on this machine (as root: it
#      installs the packages, and removes them after unless they were installed before).
# The source is the checkout's files as git sees them (tracked and new, not ignored), whether or
# not committed. Needs the Debian packages of tools/setup-deps.sh and a build of the default
# preset (for the option parser the package check reads the desktop file with).
#   tools/source-package.sh [OUT]        (OUT: build/source-package)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=${1:-build/source-package}
out=$(realpath -m "$out")
probe=$top/build/default/tests/options_probe
jobs=$(nproc)
say() { echo "source-package: $*"; }

if [ ! -x "$probe" ]; then
  say "no $probe: build the default preset first (cmake --build --preset default)" >&2
  exit 1
fi

# A copy of the checkout in FOLDER/tinyvet: the files git knows of or would add.
copy_source() {
  local dest=$1/tinyvet
  mkdir -p "$dest"
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$dest"
}

build() {  # FOLDER [ENV...]: dpkg-buildpackage in FOLDER/tinyvet, its log in FOLDER/build.log
  local folder=$1
  shift
  copy_source "$folder"
  say "dpkg-buildpackage in $folder/tinyvet ($*)"
  if ! (cd "$folder/tinyvet" && env "$@" dpkg-buildpackage -us -uc -j"$jobs" >../build.log 2>&1); then
    tail -n 60 "$folder/build.log" >&2
    say "dpkg-buildpackage failed; the whole log: $folder/build.log" >&2
    exit 1
  fi
}

rm -rf "$out"
mkdir -p "$out/first" "$out/second/another/folder"
build "$out/first" DEB_BUILD_OPTIONS=terse
grep -E '^(100% tests passed|[0-9]+% tests passed)|tests failed out of' "$out/first/build.log" | tail -n 1
changes=$(ls "$out"/first/tinyvet_*.changes)

say "lintian and the package check on $(basename "$changes")"
cmake -DCHANGES="$changes" -DSCRATCH="$out/check" -DPROBE="$probe" -P cmake/PackageCheck.cmake

# The second build: another folder, another umask and time zone, a later time; the tests of the
# first are not run again. SOURCE_DATE_EPOCH comes from debian/changelog in both.
(umask 0002 && build "$out/second/another/folder" TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
  DEB_BUILD_OPTIONS="nocheck terse" DEB_BUILD_PROFILES=nocheck)
differ=0
for deb in "$out"/first/*.deb; do
  twin=$out/second/another/folder/$(basename "$deb")
  if cmp -s "$deb" "$twin"; then
    say "$(basename "$deb"): the same bytes from both builds ($(sha256sum <"$deb" | cut -c1-16))"
  else
    differ=1
    say "$(basename "$deb") differs between the two builds:" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$deb" "$twin" | head -n 200 >&2 || true
    fi
  fi
done
[ "$differ" -eq 0 ] || exit 1

if [ "$(id -u)" -ne 0 ]; then
  say "autopkgtest not run: it installs the packages, which needs root"
  exit 0
fi
before=$(dpkg-query -W -f='${Package} ${Status}\n' tinyvet tinyvet-data 2>/dev/null |
  grep -c 'install ok installed' || true)
say "autopkgtest on the installed packages"
status=0
autopkgtest --output-dir "$out/autopkgtest" "$changes" -- null || status=$?
if [ "$before" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -qq \
    tinyvet tinyvet-data >/dev/null || true
fi
# 0: every test passed; 2: at least one was skipped and none failed.
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
  say "autopkgtest failed (exit $status); its log: $out/autopkgtest/log" >&2
  exit 1
fi
say "done: $out/first holds the source package and the binary packages"
