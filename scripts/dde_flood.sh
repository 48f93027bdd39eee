#!/bin/bash
# Many programs asking one running Tarnuvelle at once: starts the built program
# under xvfb-run with folders of its own (runtime, settings), sends ROUNDS
# rounds of CLIENTS parallel `tnvdde --open` requests for one sample mine, and
# counts those answered (exit 0).
#   bash scripts/dde_flood.sh [CLIENTS [ROUNDS]]      (default 200 1)
# Exit 0 when every request was answered.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TNV_BUILD_DIR:-$root/build}
clients=${1:-200}
rounds=${2:-1}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime" "$tmp/config"
export XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/config
cp "$root/resources/samples/demo.tnv" "$tmp/demo.tnv"

# Settings of its own first, so that the first start shows no message.
"$build/bin/tarnuvelle" -install -platform offscreen >"$tmp/install.log" 2>&1
xvfb-run -a -s "-screen 0 1280x1024x24" \
  sh -c 'echo $$ >"$1/program.pid"; exec "$2" -dde' sh "$tmp" "$build/bin/tarnuvelle" \
  >"$tmp/program.log" 2>&1 &
for _ in $(seq 300); do
  [ -S "$tmp/runtime/tarnuvelle" ] && break
  sleep 0.1
done
if [ ! -S "$tmp/runtime/tarnuvelle" ]; then
  echo "the program did not listen"; cat "$tmp/program.log"; exit 1
fi
echo "socket: $(stat -c '%A %U' "$tmp/runtime/tarnuvelle") $tmp/runtime/tarnuvelle"

start=$(date +%s%N)
for _ in $(seq "$rounds"); do
  pids=()
  for _ in $(seq "$clients"); do
    ("$build/bin/tnvdde" --open "$tmp/demo.tnv" 2>>"$tmp/errors.log"; echo $? >>"$tmp/codes") &
    pids+=($!)
  done
  wait "${pids[@]}"
done
ms=$(( ($(date +%s%N) - start) / 1000000 ))
answered=$(grep -c '^0$' "$tmp/codes")
total=$(wc -l <"$tmp/codes")
echo "answered: $answered of $total requests ($rounds x $clients at once) in $ms ms"
[ -s "$tmp/errors.log" ] && sort "$tmp/errors.log" | uniq -c
kill "$(cat "$tmp/program.pid")"
wait
[ "$answered" = "$total" ]
