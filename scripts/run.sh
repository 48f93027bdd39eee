#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the sample
# mine (or on the files given).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/deps.sh"
tnv_install_missing

build=${TNV_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarnuvelle

if [ "$#" -eq 0 ]; then
  set -- "$root/resources/samples/demo.tnv"
fi
exec "$build/bin/tarnuvelle" "$@"
