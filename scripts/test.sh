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
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# Each unit-test program runs whole, in one process: under the sanitizers a
# process start costs one to two seconds, which one process per test paid
# some 1,300 times. The GL window, the whole program's shutdown, its tool
# windows, its help keys and the tests under a window manager need an X
# display and are left to ctest below.
whole=()
for p in "$asan"/bin/*_tests; do
  case "${p##*/}" in
    program_shutdown_tests|program_tool_windows_tests|program_help_keys_tests|program_wm_tests|schema3d_gl_tests) ;;
    *) whole+=("$p") ;;
  esac
done
printf '%s\n' "${whole[@]}" | QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
  xargs -P "$jobs" -I{} sh -c '"$1" > "$1.log" 2>&1 || { cat "$1.log"; exit 1; }' sh {}
# The tests that are programs of their own. The GL window test, the whole
# program and the fuzz replay run without leak checks: the GL driver is
# unloaded before the leak report, so its blocks have no module to suppress
# by, and Qt's font-engine cache lives until exit. Memory errors and undefined
# behaviour are still checked in them.
leaked='^(demo_sample_info|Layout\..*|ApplicationNotify\..*|Program\.InstallLayout)$'
# The program's own start on the display runs here too: under the
# sanitizers it takes some ten seconds, most of it the start of a debug
# build.
unleaked='^(Schema3D\.GLView|Program\.MainWindowAppears|Program\.ShutdownWithEveryWindow|Program\.ToolWindowsStandOverTheirOwners|Program\.EveryWindowIsGivenTheMessageService|Program\.F1OpensTheWindowsHelpPage|Program\.UnderAWindowManager|fuzz_replay)$'
ASAN_OPTIONS=detect_leaks=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 900 -R "$leaked"
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 900 -R "$unleaked"

# The fuzz programs build with clang, and the kept inputs still pass.
TNV_FUZZ_JOBS=$jobs bash "$root/scripts/fuzz.sh" --replay
echo "All tests passed in $(( $(date +%s) - start )) s"
