#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (model library instrumented, ASan
# and UBSan on), writes the seed corpus and fuzzes each target for a while.
#   scripts/fuzz.sh [seconds per target, default 60]
#   scripts/fuzz.sh --replay   builds, then only replays the seeds and the
#                              kept corpus (what CI runs)
# Inputs that crash are left in build-fuzz/findings; copy the ones worth
# keeping into fuzz/corpus/<target>/ so the replay test runs them for good.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
replay_only=0
if [ "${1:-}" = --replay ]; then
  replay_only=1
  shift
fi
seconds=${1:-60}
build=${TNV_FUZZ_DIR:-$root/build-fuzz}
source "$root/scripts/deps.sh"
tnv_install_missing
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTNV_MODEL_ONLY=ON -DTNV_SANITIZE=ON -DTNV_FUZZ=ON -DTNV_BENCH=OFF
targets=(model_file model_stream reducer_file pump_file mdf_file clipboard_block pasport_file metafile
  settings_file color_profile dde_request dde_socket model_use)
cmake --build "$build" -j "${TNV_FUZZ_JOBS:-$(nproc)}" --target fuzz_replay "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
# Qt keeps its font engines' caches past the application object (a leak
# in libQt6Gui, freetype and harfbuzz at exit, nothing of ours): the fuzz
# programs look for crashes, overflows and hangs, the sanitizer pass of
# scripts/test.sh for leaks. libFuzzer is told so too: otherwise it runs
# every input whose allocations do not balance (Qt's caches again) twice.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
if ((replay_only)); then
  exec "$build/bin/fuzz_replay" "$root/fuzz/corpus"
fi

seeds="$build/seeds"
rm -rf "$seeds"
"$build/bin/fuzz_replay" --write "$seeds"
# One run's findings: what an earlier run left is gone.
rm -rf "$build/findings"
mkdir -p "$build/findings" "$build/logs"
# Every target runs even when an earlier one finds something; the summary
# at the end names each with its executions, the inputs it added to its
# corpus and what it found (the kind of each finding and its file).
summary=()
found=0
for target in "${targets[@]}"; do
  work="$build/work/$target"
  mkdir -p "$work"
  extra=()
  [ -d "$root/fuzz/corpus/$target" ] && extra=("$root/fuzz/corpus/$target")
  log="$build/logs/$target.log"
  before=$(find "$work" -type f | wc -l)
  status=0
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -detect_leaks=0 \
    -artifact_prefix="$build/findings/$target-" \
    "$work" "$seeds/$target" "${extra[@]}" >"$log" 2>&1 || status=$?
  added=$(( $(find "$work" -type f | wc -l) - before ))
  runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | grep -o '[0-9]*' || true)
  if [ -z "$runs" ]; then
    runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  fi
  ((status == 0)) || found=1
  what=()
  for f in "$build/findings/$target-"*; do
    [ -e "$f" ] || continue
    name=${f##*/$target-}
    what+=("${name%%-*} ${f#"$root"/}")
  done
  if ((${#what[@]} == 0)); then
    ((status == 0)) && what=("nothing") || what=("exit $status without an input, see ${log#"$root"/}")
  fi
  summary+=("$(printf '%-16s %10s runs  %6d new inputs  %s' "$target" "${runs:-?}" "$added" "${what[0]}")")
  for w in "${what[@]:1}"; do
    summary+=("$(printf '%-16s %37s %s' '' '' "$w")")
  done
done
printf '%s\n' "${summary[@]}"
exit "$found"
