#!/usr/bin/env bash
# Late presents: Level 1 in the window on the software renderer, played by the autoplay for a
# while, against SDL's testsprite2 (software renderer, vsync) for as long, taking turns round by
# round, each pinned to three cores, under the X display in $DISPLAY (start one with:
# Xvfb :77 -screen 0 1280x1024x24 &). A present is late when it comes more than 20 ms after the
# one before (a 60 Hz frame missed). Per round and program: presents, late ones, the worst gap,
# for the game the steps run, and where the late presents' time went (the probe's line: how late
# the sleep to the step's due time woke, how long from waking to the present, the present). A second game given after the first (an older build, say) takes
# its turn in each round too, so both are measured in one run.
#   tools/measure/late.sh build/default/tinyvet [rounds] [seconds] [other/tinyvet]
set -euo pipefail
game=$(realpath "$1")
rounds=${2:-3}
seconds=${3:-29}
other=${4:+$(realpath "$4")}
source "$(dirname "$0")/probe.sh"
sprite=/usr/libexec/installed-tests/SDL2/testsprite2  # Debian's libsdl2-tests
cores=${MEASURE_CORES:-2-4}
# Runs "$@" with the probe and prints its presents, late presents, worst gap and steps.
measure() {
  local out
  out=$(PROBE_T0=$EPOCHREALTIME LD_PRELOAD=$probe taskset -c "$cores" "$@" 2>&1 >/dev/null || true)
  local presents late gap steps
  presents=$(sed -n 's/^probe: presents \([0-9]*\) over.*/\1/p' <<<"$out")
  steps=$(sed -n 's/^probe: presents .*, \([0-9]*\) steps/\1/p' <<<"$out")
  late=$(sed -n 's/^probe: [0-9]* scene changes, [0-9]* wave frames, \([0-9]*\) late presents.*/\1/p' <<<"$out")
  gap=$(sed -n 's/^probe: worst gap \([0-9.]*\) ms.*/\1/p' <<<"$out")
  printf '%6s presents, %4s late, worst gap %6s ms, %6s steps' "${presents:--}" "${late:--}" "${gap:--}" "${steps:--}"
  where=$(sed -n 's/^probe: late presents: //p' <<<"$out")
  [[ -z $where ]] || printf '\n    late presents: %s' "$where"
}
for ((round = 1; round <= rounds; ++round)); do
  level1=(--autoplay=1 --frames $((seconds * 60)))
  echo "round $round, tinyvet:     $(measure env SDL_RENDER_DRIVER=software "$game" "${level1[@]}")"
  [[ -z $other ]] ||
    echo "round $round, other:       $(measure env SDL_RENDER_DRIVER=software "$other" "${level1[@]}")"
  echo "round $round, testsprite2: $(cd "$(dirname "$sprite")" &&
    measure timeout -s INT "$seconds" "$sprite" --vsync --renderer software)"
done
