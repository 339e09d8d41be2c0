#!/usr/bin/env bash
# Exec to first presented frame of tinyvet against SDL's testsprite2, alternating runs, under the
# X display in $DISPLAY (start one with: Xvfb :77 -screen 0 1280x1024x24 &). Prints min and
# median of each side and the ratio of the medians.
#   tools/measure/first-frame.sh build/default/tinyvet [runs]
set -euo pipefail
game=$(realpath "$1")
runs=${2:-9}
source "$(dirname "$0")/probe.sh"
sprite=/usr/libexec/installed-tests/SDL2/testsprite2  # Debian's libsdl2-tests
first() {  # prints the ms to the first present of one run of "$@"
  PROBE_FIRST_FRAME_ONLY=1 PROBE_T0=$EPOCHREALTIME LD_PRELOAD=$probe "$@" 2>&1 >/dev/null |
    sed -n 's/^probe: first present \([0-9.]*\) ms.*/\1/p'
}
ours=() theirs=()
for ((i = 0; i < runs; ++i)); do
  theirs+=("$(cd "$(dirname "$sprite")" && first "$sprite")")
  ours+=("$(first "$game")")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {printf "%.1f %.1f", v[1], v[int((NR+1)/2)]}'; }
read -r omin omed <<<"$(stats "${ours[@]}")"
read -r tmin tmed <<<"$(stats "${theirs[@]}")"
echo "first frame, min/median of $runs: tinyvet $omin / $omed ms, testsprite2 $tmin / $tmed ms;" \
  "ratio of medians $(awk -v a="$omed" -v b="$tmed" 'BEGIN {printf "%.2f", a / b}')"
