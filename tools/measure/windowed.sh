#!/usr/bin/env bash
# A windowed `tinyvet --autoplay=1` under the X display in $DISPLAY (start one with:
# Xvfb :77 -screen 0 1280x1024x24 &), with the renderer the game picks by itself, with OpenGL and
# with the software renderer, vsync on and off (SDL_RENDER_VSYNC=0): CPU, max RSS, presents per
# second, steps, presents per step, frames over 16.7 ms of work, the worst gap between presents
# and the worst work of a frame (waits for vsync or the next step left out), overall and in the
# second after each scene change. The frame is 600x800 unless a size is given (the display must
# hold nine tenths more: Xvfb -screen 0 1280x2160x24 for 1080x1920); DRIVERS and VSYNCS choose
# among the runs, and each is pinned to three cores (2-4; MEASURE_CORES names others).
# A second game given after the size (an older build, say) takes its turn after each run, so both
# are measured in one run.
#   tools/measure/windowed.sh build/default/tinyvet [autoplay levels] [WxH] [other/tinyvet]
#   DRIVERS=software VSYNCS=1 tools/measure/windowed.sh build/default/tinyvet 1,2,3,4,5 1080x1920
set -euo pipefail
game=$(realpath "$1")
levels=${2:-1}
size=${3:-600x800}
other=${4:+$(realpath "$4")}
cores=${MEASURE_CORES:-2-4}
source "$(dirname "$0")/probe.sh"
# One windowed run of "$1" (its name "$2") with the renderer and vsync of the loop below.
measure() {
  local out wall user sys cpu rss presents rate steps over worst changes
  out=$(env "${named[@]}" SDL_RENDER_VSYNC=$vsync PROBE_T0=$EPOCHREALTIME \
    LD_PRELOAD=$probe taskset -c "$cores" /usr/bin/time -f "time: %e %U %S %P %M" \
    "$1" --autoplay="$levels" --size "$size" 2>&1 >/dev/null)
  read -r _ wall user sys cpu rss <<<"$(grep '^time:' <<<"$out")"
  presents=$(sed -n 's/^probe: presents \([0-9]*\) over.*/\1/p' <<<"$out")
  rate=$(sed -n 's/^probe: presents .*(\([0-9.]*\) per second).*/\1/p' <<<"$out")
  steps=$(sed -n 's/^probe: presents .*, \([0-9]*\) steps/\1/p' <<<"$out")
  over=$(sed -n 's/^probe: \([0-9]*\) frames over .*/\1/p' <<<"$out")
  worst=$(sed -n 's/^probe: worst gap \([0-9.]*\) ms.*worst work \([0-9.]*\) ms.*/\1 \/ \2/p' <<<"$out")
  changes=$(sed -n 's/^probe: scene change .*worst gap \([0-9.]*\) ms, worst work \([0-9.]*\) ms/\1 \/ \2/p' <<<"$out" | paste -sd,)
  printf '%-6s %-8s vsync %s: cpu %5s  maxrss %4d MB  %6.1f presents/s  %5d presents for %5d steps (%.2f a step)  %s frames over 16.7 ms of work  worst gap / work %s ms; at each scene change %s ms\n' \
    "$2" "$driver" "$vsync" "$cpu" $((rss / 1024)) "$rate" "$presents" "$steps" \
    "$(awk -v p="$presents" -v s="$steps" 'BEGIN {printf "%.2f", s ? p / s : 0}')" "${over:--}" "$worst" "$changes"
}
for driver in ${DRIVERS:-default opengl software}; do
  for vsync in ${VSYNCS:-1 0}; do
    named=()
    [[ $driver == default ]] || named=(SDL_RENDER_DRIVER=$driver)
    measure "$game" game
    [[ -z $other ]] || measure "$other" other
  done
done
