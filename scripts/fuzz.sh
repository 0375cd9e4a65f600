#!/usr/bin/env bash
# Fuzzes every target in fuzz/ with libFuzzer for SECONDS each (default 5), starting from
# the committed corpus. New inputs stay in build/fuzz/found; an input that crashes a target
# is written to build/fuzz/crashes and the run fails. Needs clang with libFuzzer
# (scripts/packages.txt); without them it says so and does nothing.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=${1:-5}
jobs=$(nproc 2>/dev/null || echo 2)
out="$root/build/fuzz"

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/t.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/t.cpp" -o "$probe/t" 2>/dev/null; then
  echo "fuzz: no clang with libFuzzer here; the corpus is still replayed by ctest" >&2
  exit 0
fi

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTS_FUZZ=ON -DTS_BUILD_TESTS=OFF -DTS_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" -j"$jobs" --target fuzz_targets
mkdir -p "$out/crashes"
failed=0
for corpus in "$root"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  mkdir -p "$out/found/$name"
  log="$out/$name.log"
  if "$out/fuzz/$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$out/crashes/$name-" "$out/found/$name" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $name: $runs inputs in $seconds s, no crash"
  else
    echo "fuzz: $name FAILED; the input is in $out/crashes (mend the fault, then add the input to fuzz/corpus/$name):" >&2
    tail -30 "$log" >&2
    failed=1
  fi
done
exit $failed
