#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test, then a second
# build of every library and test program under ASan and UBSan and its tests
# (the windows under xvfb as in the first pass), then the fuzz programs built
# with clang and their corpus replayed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/deps.sh"
tnv_install_missing

jobs=$(nproc)
build=${TNV_BUILD_DIR:-$root/build}
asan=${TNV_ASAN_DIR:-$root/build-asan}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"

start=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# Benchmarks stay out: ctest runs them once only to keep them building.
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTNV_MODEL_ONLY=OFF -DTNV_SANITIZE=ON -DTNV_BENCH=OFF
cmake --build "$asan" -j "$jobs"
# The GL window test, the whole program and the fuzz replay run without leak
# checks: the GL driver is unloaded before the leak report, so its blocks have
# no module to suppress by, and Qt's font-engine cache lives until exit. Memory
# errors and undefined behaviour are still checked in them.
unleaked='^(Schema3D\.GLView|Program\..*|fuzz_replay)$'
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
ASAN_OPTIONS=detect_leaks=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 900 -E "$unleaked"
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 900 -R "$unleaked"

# The fuzz programs build with clang, and the kept inputs still pass.
TNV_FUZZ_JOBS=$jobs bash "$root/scripts/fuzz.sh" --replay
echo "All tests passed in $(( $(date +%s) - start )) s"
