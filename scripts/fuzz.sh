#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (model library instrumented, ASan
# and UBSan on), writes the seed corpus and fuzzes each target for a while.
#   scripts/fuzz.sh [seconds per target, default 60]
# Inputs that crash are left in build-fuzz/findings; copy the ones worth
# keeping into fuzz/corpus/<target>/ so the replay test runs them for good.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${TNV_FUZZ_DIR:-$root/build-fuzz}
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTNV_MODEL_ONLY=ON -DTNV_SANITIZE=ON -DTNV_FUZZ=ON -DTNV_BENCH=OFF
cmake --build "$build" -j 4 --target fuzz_model_file fuzz_model_stream fuzz_reducer_file fuzz_pump_file fuzz_mdf_file fuzz_clipboard_block fuzz_replay

export QT_QPA_PLATFORM=offscreen
seeds="$build/seeds"
rm -rf "$seeds"
"$build/bin/fuzz_replay" --write "$seeds"
mkdir -p "$build/findings"
for target in model_file model_stream reducer_file pump_file mdf_file clipboard_block; do
  mkdir -p "$build/work/$target"
  extra=()
  [ -d "$root/fuzz/corpus/$target" ] && extra=("$root/fuzz/corpus/$target")
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$target-" \
    "$build/work/$target" "$seeds/$target" "${extra[@]}"
done
