#!/usr/bin/env bash
# Runs the layer check on a small tree of includes that reach up a layer: it must fail and
# name exactly the lines marked BAD, as file:line. Then the real tree must pass it.
set -u
check=${1:?check script}; root=${2:?source root}
fixture=$root/tests/layers/above
out=$("$check" "$fixture" 2>&1); rc=$?
if [ $rc -ne 1 ]; then echo "the check exited with $rc, expected 1"; echo "$out"; exit 1; fi
got=$(echo "$out" | cut -d: -f1,2 | sort)
want=$(cd "$fixture" && grep -rn 'BAD$' . | sed 's|^\./||' | cut -d: -f1,2 | sort)
if [ "$got" != "$want" ]; then
  echo "the check named:"; echo "$got"; echo "the lines marked BAD are:"; echo "$want"; exit 1
fi
"$check" "$root" || { echo "the tree fails the layer check"; exit 1; }
echo "refused $(echo "$want" | wc -l) includes, each by file:line"
