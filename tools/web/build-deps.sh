#!/usr/bin/env bash
# Builds the libraries the browser version links (SDL2, SDL2_image with PNG, SDL2_mixer with MP3
# and WAV, pugixml) for WebAssembly with Debian's emscripten, from Debian's own source packages,
# and prints the install prefix as its last line.
#
#   tools/web/build-deps.sh            # builds once, later calls print the cached prefix at once
#
# The libraries go into a cache folder outside the checkout, so every clone on this machine
# shares them: ${TINYVET_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tinyvet/web-deps}/<key>/prefix.
# The key changes with this script, its patches and the emscripten version, so an edit here builds
# anew. SDL_mixer gets one patch, sdl2-mixer-gapless-mp3.patch: its dr_mp3 decoder then cuts the
# encoder delay and padding as the desktop's libmpg123 does, so looped MP3s have no gap. SDL2 gets
# sdl2-emscripten-hidpi.patch: its software framebuffer (a browser without WebGL) is made in the
# canvas's device pixels, and CSS sizes times the pixel ratio are rounded, not cut; and
# sdl2-emscripten-audio-worklet.patch: its sound plays through an AudioWorklet the page names
# (app/web/sound_worklet.js), fed from the page's thread, not a ScriptProcessorNode.
# A build runs in a scratch folder and is moved into place only when complete; a lock keeps two
# builds of the same key from racing. Emscripten's own ports are not used: they download their
# sources at build time. As root, the Debian source lists are enabled when missing.
set -euo pipefail

cache=${TINYVET_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tinyvet/web-deps}
jobs=${TINYVET_JOBS:-8}

# Source packages: pinned to the versions this was tried with, else what Debian has now.
packages=(libsdl2=2.26.5+dfsg-1 libsdl2-image=2.6.3+dfsg-1 libsdl2-mixer=2.6.2+dfsg-2
  pugixml=1.13-0.2)

export NODE_PATH=/usr/share/nodejs   # Debian's acorn, which emscripten needs
export EMSDK_PYTHON=/usr/bin/python3 # Debian's python, not a shim in front of every emcc call

emscripten_version=$(emcc -dumpversion 2>/dev/null) || {
  echo "build-deps: emcc is missing (Debian package emscripten)" >&2
  exit 1
}
patches=("$(dirname "$0")/sdl2-mixer-gapless-mp3.patch" "$(dirname "$0")/sdl2-emscripten-hidpi.patch"
  "$(dirname "$0")/sdl2-emscripten-audio-worklet.patch")
key="emscripten-$emscripten_version-$(cat "$0" "${patches[@]}" | sha256sum | cut -c1-12)"
prefix="$cache/$key/prefix"
if [ -e "$cache/$key/complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ -e "$cache/$key/complete" ]; then # another build finished while we waited
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/$key.work.XXXXXX")
trap '[ -n "${TINYVET_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/build"
echo "build-deps: building SDL2, SDL2_image, SDL2_mixer and pugixml for the browser (a few minutes, once)" >&2

enable_sources() {
  [ "$(id -u)" -eq 0 ] || return 1
  if [ ! -e /etc/apt/sources.list.d/debian-src.sources ] && [ -e /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >/etc/apt/sources.list.d/debian-src.sources
  fi
  apt-get update -qq
}

fetch() {
  local pinned=$1 name=${1%%=*}
  apt-get source -qq "$pinned" >/dev/null 2>&1 || apt-get source -qq "$name" >/dev/null
}

(
  cd "$work/src"
  for p in "${packages[@]}"; do
    if ! fetch "$p" 2>/dev/null; then
      enable_sources || {
        echo "build-deps: Debian source packages are not reachable; as root run:" >&2
        echo "  apt-get update (with deb-src lines in /etc/apt/sources.list.d)" >&2
        exit 1
      }
      fetch "$p"
    fi
  done
)
src() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }
apply() {
  patch -d "$(src "$1")" -p1 --forward --quiet <"$2" || {
    echo "build-deps: $2 does not apply to $(basename "$(src "$1")")" >&2
    exit 1
  }
}
apply libsdl2-mixer "${patches[0]}"
apply libsdl2 "${patches[1]}"
apply libsdl2 "${patches[2]}"

# Built for size, as the game is (CMakePresets.json's web preset): the page downloads every byte.
size_flags="-Oz -DNDEBUG"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
configure() {
  emcmake cmake "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$size_flags" \
    -DCMAKE_CXX_FLAGS_RELEASE="$size_flags" -DCMAKE_INSTALL_PREFIX="$work/prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/build/log.txt" 2>&1 || {
    tail -40 "$work/build/log.txt" >&2
    exit 1
  }
}
build() {
  { cmake --build "$1" -j"$jobs" && cmake --install "$1"; } >>"$work/build/log.txt" 2>&1 || {
    tail -40 "$work/build/log.txt" >&2
    exit 1
  }
}

cd "$work/build"
t=$SECONDS
configure -S "$(src libsdl2)" -B sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build sdl2
echo "build-deps: SDL2 $((SECONDS - t)) s" >&2
t=$SECONDS

off=()
for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do off+=("-DSDL2IMAGE_$f=OFF"); done
configure -S "$(src libsdl2-image)" -B sdl2image -DSDL2_DIR="$work/prefix/lib/cmake/SDL2" \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON "${off[@]}"
build sdl2image
echo "build-deps: SDL2_image $((SECONDS - t)) s" >&2
t=$SECONDS

configure -S "$(src libsdl2-mixer)" -B sdl2mixer -DSDL2_DIR="$work/prefix/lib/cmake/SDL2" \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF
build sdl2mixer
echo "build-deps: SDL2_mixer $((SECONDS - t)) s" >&2
t=$SECONDS

configure -S "$(src pugixml)" -B pugixml -DPUGIXML_BUILD_TESTS=OFF
build pugixml
echo "build-deps: pugixml $((SECONDS - t)) s" >&2

mkdir -p "$cache/$key"
rm -rf "$prefix"
mv "$work/prefix" "$prefix"
touch "$cache/$key/complete"
echo "$prefix"
