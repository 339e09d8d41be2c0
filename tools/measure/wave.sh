#!/usr/bin/env bash
# Level 3 in the window with SDL's OpenGL renderer, under the X display in $DISPLAY (start one
# with: Xvfb :77 -screen 0 1280x1024x24 &): the work of the first frame that draws the shower's
# wave (the first one drawing into an offscreen target) against the wave's later frames, the first
# frame after the first present, the worst frame of the first second (the start: the window
# opens on the main menu) and the worst after it (the autoplay's way to Level 3 and the level).
# Each round runs twice against a fresh shader cache of its own (MESA_SHADER_CACHE_DIR): "cold" as
# on a machine that has never run the game, "warm" as on every run after.
#   tools/measure/wave.sh build/default/tinyvet [rounds]
set -euo pipefail
game=$(realpath "$1")
rounds=${2:-2}
source "$(dirname "$0")/probe.sh"
cache=$(mktemp -d /tmp/wave_shader_cache.XXXXXX)
trap 'rm -f "$probe"; rm -rf "$cache"' EXIT
for ((round = 1; round <= rounds; ++round)); do
  rm -rf "${cache:?}"/*
  for state in cold warm; do
    out=$(SDL_RENDER_DRIVER=opengl MESA_SHADER_CACHE_DIR=$cache PROBE_SLOW_MS=0.001 PROBE_T0=$EPOCHREALTIME \
      LD_PRELOAD=$probe "$game" --autoplay=3 2>&1 >/dev/null)
    first=$(sed -n 's/^probe: first present \([0-9.]*\) ms.*/\1/p' <<<"$out")
    read -r second rest <<<"$(sed -n 's/^probe: first frame after the first present: work \([0-9.-]*\) ms; the worst after it \([0-9.]*\) ms.*/\1 \2/p' <<<"$out")"
    worst=$(sed -n 's/^probe: worst gap .*worst work \([0-9.]*\) ms.*/\1/p' <<<"$out")
    read -r wave later mean <<<"$(sed -n 's/^probe: first frame drawing a wave at [0-9.]* s: work \([0-9.]*\) ms; [0-9]* later ones: \([0-9.]*\) ms at most, \([0-9.]*\) ms on average/\1 \2 \3/p' <<<"$out")"
    # Every frame is listed with its time; the first second is the start, the rest Level 3's play.
    read -r start play <<<"$(sed -n 's/^probe: frame [0-9]* at \([0-9.]*\) s: work \([0-9.]*\) ms$/\1 \2/p' <<<"$out" |
      awk '{ if ($1 < 1) { if ($2 > s) s = $2 } else if ($2 > p) p = $2 } END { printf "%.1f %.1f", s, p }')"
    printf 'round %d %s: first present %6s ms; work: first frame after it %6s ms, worst in the first second %6s ms; first wave frame %6s ms (later wave frames %s ms at most, %s on average); worst after the first second %6s ms\n' \
      "$round" "$state" "$first" "$second" "$start" "${wave:--}" "${later:--}" "${mean:--}" "$play"
  done
done
