#!/usr/bin/env bash
# Start-to-exit figure of a headless run: `tightspot --headless --frames 1` on a saved state
# made by a first run, RUNS times (default 50). Prints the median and fastest wall time and
# the median processor time (user + system), which a busy machine disturbs less, and the
# shared libraries the loader brings in. Pin it to a core for steadier figures:
#   taskset -c 3 scripts/measure-start.sh [PROGRAM] [RUNS]
# PROGRAM defaults to build/dev/app/tightspot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program=${1:-$root/build/dev/app/tightspot}
runs=${2:-50}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$program" --headless --frames 1 --data-dir "$data"
walls=() cpus=()
TIMEFORMAT='%R %U %S'
for ((i = 0; i < runs; i++)); do
  read -r wall user sys < <( { time "$program" --headless --frames 1 --data-dir "$data"; } 2>&1 )
  walls+=("$(awk -v w="$wall" 'BEGIN { printf "%.2f", w * 1000 }')")
  cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", (u + s) * 1000 }')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fastest=$(printf '%s\n' "${walls[@]}" | sort -n | head -1)
libs=$(LD_DEBUG=files "$program" --headless --frames 1 --data-dir "$data" 2>&1 | grep -c 'calling init:' || true)
echo "start to exit: median $(median "${walls[@]}") ms, fastest $fastest ms; processor $(median "${cpus[@]}") ms;" \
     "$libs shared libraries; $runs runs, load average $(cut -d' ' -f1 /proc/loadavg)"
