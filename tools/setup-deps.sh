#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine. Sourced by ./play and ./run-tests.
# As root it installs the missing packages with apt-get; otherwise it prints the one line to run.
set -euo pipefail

TINYVET_PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libpugixml-dev libcli11-dev
  openjdk-17-jdk-headless
  librsvg2-bin sox libsox-fmt-mp3 lame python3
  # the pictures written out small: palette PNGs, recompressed losslessly (tools/gen_assets.py)
  pngquant zopfli python3-pil
  # tools/contact-sheets.sh
  imagemagick fonts-dejavu-core
  # the sounds: scores played offline with a General MIDI SoundFont, levels measured by ffmpeg
  fluidsynth fluid-soundfont-gm abcmidi ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  # the web page: the compiler, the tools that unpack Debian's SDL sources, the browser tests;
  # binaryen's wasm-opt and terser make the WebAssembly and the scripts smaller
  emscripten dpkg-dev ninja-build chromium python3-pil binaryen terser
  # the browser tests in Firefox (headless, WebDriver BiDi) and WebKit (MiniBrowser under Xvfb,
  # WebKitWebDriver, Mesa for WebGL), each with a private sound server
  firefox-esr webkit2gtk-driver libgl1-mesa-dri pulseaudio
  # tools/measure: a display to run the window on, SDL's testsprite2 to compare with, GNU time,
  # hyperfine for the start-up times
  xvfb libsdl2-tests time hyperfine
  # the child lock's test (real keys into the window under Xvfb; ImageMagick reads its pixels)
  # and tools/sessions/record.py
  xdotool
  # the sound-device test: a private sound server and its recorder
  pulseaudio pulseaudio-utils
  # the clang sanitizer preset and the fuzzers
  clang libclang-rt-14-dev
  # the manual page, and the package's checks (lintian, AppStream, the desktop file)
  help2man lintian appstream desktop-file-utils
  # the Debian source package (debian/): its build, its tests against the installed game, and
  # diffoscope to show where two builds differ (tools/source-package.sh)
  debhelper autopkgtest diffoscope-minimal
)

tinyvet_missing_packages() {
  local missing=()
  for p in "${TINYVET_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

# Another apt or dpkg may hold the package manager's lock (a fresh machine often runs its
# unattended upgrades at first boot): apt-get then waits for it, up to this many seconds,
# instead of giving up at once.
TINYVET_APT_WAIT=${TINYVET_APT_WAIT:-1200}

# apt-get that waits for the lock. apt's DPkg::Lock::Timeout covers dpkg's lock (an install);
# the package lists' lock (an update) is outside it, so a run that found that one held is tried
# again until the wait is over. Says once that it waits.
tinyvet_apt_get() {
  local deadline=$((SECONDS + TINYVET_APT_WAIT)) errors status said=""
  errors=$(mktemp)
  while true; do
    status=0
    apt-get -o DPkg::Lock::Timeout="$TINYVET_APT_WAIT" "$@" 2>"$errors" || status=$?
    if [ "$status" -ne 0 ] && grep -q "Could not get lock" "$errors" &&
       [ "$SECONDS" -lt "$deadline" ]; then
      if [ -z "$said" ]; then
        echo "Another package manager holds apt's lock; waiting for it (up to ${TINYVET_APT_WAIT} s)..."
        said=1
      fi
      sleep 2
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
  done
}

tinyvet_setup_deps() {
  local missing
  missing=$(tinyvet_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    echo "(apt-get waits up to ${TINYVET_APT_WAIT} s for another package manager to finish)"
    export DEBIAN_FRONTEND=noninteractive
    tinyvet_apt_get update -qq
    # shellcheck disable=SC2086
    tinyvet_apt_get install -y -qq --no-install-recommends $missing
  else
    echo "Some packages are missing. Run this once, then try again:"
    echo "  sudo apt-get install -y $missing"
    exit 1
  fi
}
