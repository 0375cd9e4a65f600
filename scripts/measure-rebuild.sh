#!/usr/bin/env bash
# Incremental rebuild figures: how long `cmake --build` takes after touching one gameplay
# source, and after touching platform/Component.h (included nearly everywhere), in a
# development build (RelWithDebInfo, tests and benchmarks on). ccache is off, so every
# compile runs. Three runs each; the figure is the median wall time, with the processor
# time of that run (user + system, all jobs), which a busy machine disturbs less.
# Usage: scripts/measure-rebuild.sh [BUILD_DIR] [JOBS]   (defaults: build/rebuild, 8)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=${1:-$root/build/rebuild}
jobs=${2:-8}
export CCACHE_DISABLE=1
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The tree the build folder was made from (a build of another checkout can be measured too).
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
cmake --build "$build" -j"$jobs" >/dev/null

measure() {
  local file=$1 runs=() i
  for i in 1 2 3; do
    touch "$src/$file"
    local out times
    TIMEFORMAT='%R %U %S'
    times=$( { time cmake --build "$build" -j"$jobs" > "$build/.rebuild-log"; } 2>&1 )
    out=$(grep -c '^\[' "$build/.rebuild-log" || true)
    runs+=("$times $out")
  done
  # wall user sys steps, sorted by wall: the middle run is the figure
  local mid
  mid=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p)
  read -r wall user sys steps <<<"$mid"
  printf '%-26s %6.1f s, processor %6.1f s, %3d steps (walls: %s)\n' "$file" "$wall" \
    "$(echo "$user + $sys" | bc)" "$steps" "$(printf '%s\n' "${runs[@]}" | cut -d' ' -f1 | tr '\n' ' ')"
}

echo "rebuild after touching, $jobs jobs, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg):"
measure gameplay/GameManager.cpp
measure platform/Component.h
