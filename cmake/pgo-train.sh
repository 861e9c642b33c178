#!/bin/sh
# The training run of the profile-guided build: the instrumented engine
# searches the built-in benchmark positions once, and its counters are
# written when it quits.
#
# The engine reads its input during a search and quits at the end of input,
# so "quit" is sent only after the sixteenth bestmove. A second argument names
# the emulator that runs the engine where the machine cannot (a 32-bit engine
# on a kernel without 32-bit support).
set -eu
engine=$1
runner=${2:-}
depth=10
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/in"
if [ -n "$runner" ]; then set -- "$runner" "$engine"; else set -- "$engine"; fi
"$@" < "$dir/in" > "$dir/out" &
pid=$!
exec 3> "$dir/in"
echo "benchmark go depth $depth" >&3
waited=0
while [ "$(grep -c '^bestmove' "$dir/out" || true)" -lt 16 ]; do
  if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 6000 ]; then
    echo "pgo-train: the training benchmark did not finish" >&2
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done
echo quit >&3
exec 3>&-
wait "$pid"
grep '^Total Nodes:' "$dir/out"
