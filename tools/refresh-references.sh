#!/usr/bin/env bash
# Writes the reference screenshots (tests/references) anew from the autoplay on a 768 x 1024
# frame, after the art or a level changed on purpose. Review the pictures with git diff before
# committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j8 --target reference_screenshots_test
TINYVET_REFRESH_REFERENCES=1 TINYVET_ASSET_DIR="$PWD/build/default/assets" \
  build/default/tests/reference_screenshots_test
