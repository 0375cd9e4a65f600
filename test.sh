#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first a normal build,
# then the same tests under address and undefined-behaviour sanitizers, then the ads'
# tests and a scripted run with ads on under the thread sanitizer.
# ./test.sh --quick: the normal build and its tests only.
set -euo pipefail
quick=0
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
  esac
done
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Tests never open a window or need a sound card.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

run_suite() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600) | tee "$dir/ctest.log"
  no_gl_skips "$dir"
}

# The drawing tests (label gl) skip where no GL context can be made; here that is a failure.
no_gl_skips() {
  local dir=$1 gl skipped t bad=0
  gl=$(cd "$dir" && ctest -N -L '^gl$' | sed -n 's/^ *Test *#[0-9]*: //p')
  skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$dir/ctest.log")
  for t in $skipped; do
    if grep -qxF "$t" <<<"$gl"; then echo "skipped for lack of GL: $t" >&2; bad=1; fi
  done
  if [ $bad = 1 ]; then
    echo "The drawing tests need a GL context (Mesa's software GL through EGL will do)." >&2
    return 1
  fi
}

echo "== build and test (release with debug info) =="
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $quick = 1 ]; then
  echo "Quick tests passed (autopilot run and sanitizer builds skipped)."
  exit 0
fi
echo "== every level driven by the autopilot =="
"$root/build/test/app/tightspot" --headless --autopilot --all-levels
echo "== fuzzing, a few seconds a target =="
"$root/scripts/fuzz.sh" "${TS_FUZZ_SECONDS:-5}"
echo "== build and test with sanitizers =="
# A sanitized run of the program is about 30 times slower: fewer kills there, the normal
# build has the full count. No precompiled headers here, so a source that misses an
# #include fails.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 TS_KILL_RUNS=60 TS_POWERLOSS_RUNS=30 \
  run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DTS_SANITIZE=ON -DTS_BUILD_BENCH=OFF -DTS_PCH=OFF
echo "== the ads' threads under the thread sanitizer =="
# Only what the ads need: their tests and the game for one scripted run from the menu to a
# won level with ads on. Any report of a race fails the run.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTS_SANITIZE_THREAD=ON -DTS_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan" -j"$jobs" --target test_ads tightspot
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$tsan/tests/ads/test_ads" --gtest_brief=1
tsan_data=$(mktemp -d)
"$tsan/app/tightspot" --headless --dev-build --data-dir "$tsan_data" --script "$root/tests/ads/menu_to_win.txt" >/dev/null
rm -rf "$tsan_data"
unset TSAN_OPTIONS
echo "All tests passed."
