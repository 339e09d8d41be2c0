#!/usr/bin/env bash
# Builds the web page a second time, from a copy of the checkout in another folder (another path,
# umask and time zone, later), and checks that every file the page serves is byte for byte the
# one in build/web (diffoscope shows where two differ). Run after `cmake --build --preset web`.
#   tools/web-same-bytes.sh [FOLDER]     (FOLDER: build/web-twin)
set -euo pipefail
cd "$(dirname "$0")/.."
first=$PWD/build/web
twin_root=$(realpath -m "${1:-build/web-twin}")
say() { echo "web-same-bytes: $*"; }
if [ ! -f "$first/tinyvet.html" ]; then
  say "no $first/tinyvet.html: build the web preset first (cmake --build --preset web)" >&2
  exit 1
fi

rm -rf "$twin_root"
copy=$twin_root/another/folder/tinyvet
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$copy"
say "building the page again in $copy"
(cd "$copy" && umask 0002 && export TZ=Pacific/Kiritimati &&
  cmake --preset web >"$twin_root/build.log" 2>&1 &&
  cmake --build --preset web --target tinyvet -j"$(nproc)" >>"$twin_root/build.log" 2>&1) || {
  tail -n 40 "$twin_root/build.log" >&2
  say "the second build failed; its log: $twin_root/build.log" >&2
  exit 1
}

# The page's files: what tools/web/serve.py serves and the service worker keeps.
differ=0
count=0
for path in "$first"/*.html "$first"/*.js "$first"/*.wasm "$first"/*.data "$first"/*.png \
  "$first"/*.ico "$first"/*.webmanifest; do
  name=$(basename "$path")
  count=$((count + 1))
  if ! cmp -s "$path" "$copy/build/web/$name"; then
    differ=1
    say "$name differs between the two builds:" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$path" "$copy/build/web/$name" | head -n 100 >&2 || true
    fi
  fi
done
[ "$differ" -eq 0 ] || exit 1
say "the same bytes in all $count files of the page"
rm -rf "$twin_root"
