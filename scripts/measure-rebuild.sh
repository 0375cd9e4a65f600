#!/usr/bin/env bash
# Incremental rebuild figures: how long `cmake --build` takes after touching one gameplay
# source, and after touching platform/Component.h (included nearly everywhere), in a
# development build (RelWithDebInfo, tests and benchmarks on). ccache is off, so every
# compile runs. Three runs each; the median is the figure.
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
  local file=$1 runs=() steps=0
  for i in 1 2 3; do
    touch "$src/$file"
    local start end
    start=$(date +%s.%N)
    steps=$(cmake --build "$build" -j"$jobs" | grep -c '^\[' || true)
    end=$(date +%s.%N)
    runs+=("$(echo "$end - $start" | bc)")
  done
  local median
  median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p)
  printf '%-30s %6.1f s  (%d steps; runs: %s)\n' "$file" "$median" "$steps" "${runs[*]}"
}

echo "rebuild after touching, $jobs jobs, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg):"
measure gameplay/GameManager.cpp
measure platform/Component.h
