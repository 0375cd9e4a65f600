#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the game.
# Arguments are passed to the game (for example: ./play.sh --level 5 --vehicle 2).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTS_BUILD_TESTS=OFF -DTS_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/release" -j"$jobs" --target tightspot
exec "$root/build/release/app/tightspot" "$@"
