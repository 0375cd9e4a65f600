#!/usr/bin/env bash
# Runs the game-include check on the folder of forbidden includes: it must fail and name
# exactly the lines marked BAD, as file:line.
set -u
check=${1:?check script}; root=${2:?source root}
out=$("$check" "$root" tests/layers/forbidden 2>&1); rc=$?
if [ $rc -ne 1 ]; then echo "the check exited with $rc, expected 1"; echo "$out"; exit 1; fi
got=$(echo "$out" | cut -d: -f1,2 | sort)
want=$(cd "$root" && grep -n 'BAD$' tests/layers/forbidden/* | cut -d: -f1,2 | sort)
if [ "$got" != "$want" ]; then
  echo "the check named:"; echo "$got"; echo "the lines marked BAD are:"; echo "$want"; exit 1
fi
# Game code as it stands passes.
"$check" "$root" gameplay frontend ads props looks || { echo "the game folders fail the check"; exit 1; }
echo "refused $(echo "$want" | wc -l) includes, each by file:line"
