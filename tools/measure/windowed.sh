#!/usr/bin/env bash
# A windowed `tinyvet --autoplay=1` under the X display in $DISPLAY (start one with:
# Xvfb :77 -screen 0 1280x1024x24 &), with the renderer the game picks by itself, with OpenGL and
# with the software renderer, vsync on and off (SDL_RENDER_VSYNC=0): CPU, max RSS, presents per second, steps, presents per step, the worst
# gap between presents and the worst work of a frame (waits for vsync or the next step left out),
# overall and in the second after each scene change.
#   tools/measure/windowed.sh build/default/tinyvet [autoplay levels]
set -euo pipefail
game=$(realpath "$1")
levels=${2:-1}
source "$(dirname "$0")/probe.sh"
for driver in default opengl software; do
  for vsync in 1 0; do
    named=()
    [[ $driver == default ]] || named=(SDL_RENDER_DRIVER=$driver)
    out=$(env "${named[@]}" SDL_RENDER_VSYNC=$vsync PROBE_T0=$EPOCHREALTIME \
      LD_PRELOAD=$probe /usr/bin/time -f "time: %e %U %S %P %M" "$game" --autoplay="$levels" 2>&1 >/dev/null)
    read -r _ wall user sys cpu rss <<<"$(grep '^time:' <<<"$out")"
    presents=$(sed -n 's/^probe: presents \([0-9]*\) over.*/\1/p' <<<"$out")
    rate=$(sed -n 's/^probe: presents .*(\([0-9.]*\) per second).*/\1/p' <<<"$out")
    steps=$(sed -n 's/^probe: presents .*, \([0-9]*\) steps/\1/p' <<<"$out")
    worst=$(sed -n 's/^probe: worst gap \([0-9.]*\) ms.*worst work \([0-9.]*\) ms.*/\1 \/ \2/p' <<<"$out")
    changes=$(sed -n 's/^probe: scene change .*worst gap \([0-9.]*\) ms, worst work \([0-9.]*\) ms/\1 \/ \2/p' <<<"$out" | paste -sd,)
    printf '%-8s vsync %s: cpu %5s  maxrss %4d MB  %6.1f presents/s  %5d presents for %5d steps (%.2f a step)  worst gap / work %s ms; at each scene change %s ms\n' \
      "$driver" "$vsync" "$cpu" $((rss / 1024)) "$rate" "$presents" "$steps" \
      "$(awk -v p="$presents" -v s="$steps" 'BEGIN {printf "%.2f", s ? p / s : 0}')" "$worst" "$changes"
  done
done
