#!/usr/bin/env bash
# Headless start-up and speed of tinyvet: `--headless --frames 1` (start, one step, exit) and the
# full five-level `--headless --autoplay`, timed by hyperfine in the same run, in rounds of five
# runs of each, the two taking turns, so both meet the same machine. Prints each mean and least
# time, the autoplay's game time over its wall time (times real time), and the shared objects a
# headless run loads without and with screenshots (the dynamic loader's own count).
# A program that does not log its headless steps (older ones) is taken to play 8107 of them.
#   tools/measure/start.sh build/default/tinyvet [rounds]
set -euo pipefail
game=$(realpath "$1")
rounds=${2:-8}
runs=5  # per command and round
command -v hyperfine >/dev/null || { echo "start.sh: needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
if [[ -z ${TINYVET_ASSET_DIR:-} && -d $(dirname "$game")/assets ]]; then
  export TINYVET_ASSET_DIR=$(dirname "$game")/assets
fi
unset TINYVET_VERBOSE

# The autoplay's game time, from the steps its headless loop logs.
steps=$("$game" --headless --autoplay --verbose 2>&1 >/dev/null |
  sed -n 's/^loop: \([0-9]*\) steps headless.*/\1/p' | tail -n 1 || true)
steps=${steps:-8107}

json=$(mktemp)
trap 'rm -f "$json" "$json.err"' EXIT
start=() play=()
for ((r = 0; r < rounds; ++r)); do
  # hyperfine's warnings about outliers are left out; its errors are shown.
  hyperfine -N -w 2 -r "$runs" --export-json "$json" --style none \
    "$game --headless --frames 1" "$game --headless --autoplay" >/dev/null 2>"$json.err" ||
    { cat "$json.err" >&2; exit 1; }
  mapfile -t times < <(python3 -c 'import json,sys
t = json.load(open(sys.argv[1]))["results"]
for r in t: print(" ".join(str(x) for x in r["times"]))' "$json")
  start+=(${times[0]})
  play+=(${times[1]})
done
mean() { printf '%s\n' "$@" | awk '{s += $1} END {printf "%.2f", 1000 * s / NR}'; }
least() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 {printf "%.2f", 1000 * $1}'; }
start_ms=$(mean "${start[@]}")
play_ms=$(mean "${play[@]}")
play_least=$(least "${play[@]}")
libs() { LD_DEBUG=files "$game" "$@" 2>&1 >/dev/null | grep -c 'calling init:' || true; }
shots=$(mktemp -d)
with_shots=$(libs --headless --frames 1 --screenshots "$shots")
rm -rf "$shots"
echo "start-up (--headless --frames 1): mean $start_ms ms, least $(least "${start[@]}") ms" \
  "of ${#start[@]} runs"
seconds=$(awk -v n="$steps" 'BEGIN {printf "%.1f", n / 60}')
times() { awk -v s="$seconds" -v ms="$1" 'BEGIN {printf "%.0f", s * 1000 / ms}'; }
echo "full autoplay (--headless --autoplay): mean $play_ms ms, least $play_least ms of" \
  "${#play[@]} runs, for $steps steps ($seconds s of game): $(times "$play_ms") times real time" \
  "(from the least, $(times "$play_least"))"
echo "shared objects loaded: headless $(libs --headless --frames 1), headless with screenshots $with_shots"
