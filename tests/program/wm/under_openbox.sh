#!/usr/bin/env bash
# Runs a test program on a display of its own whose windows openbox manages,
# as a user's desktop does (Xvfb alone runs no window manager). Exits 77 when
# a tool is missing.
#   under_openbox.sh PROGRAM [ARGS...]
set -uo pipefail

for tool in Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

tmp=$(mktemp -d)
started=()
cleanup() {
  local pid i
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do
    for ((i = 0; i < 50; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
# Waits up to 60 s for a condition (a command), polling.
wait_for() {
  local i
  for ((i = 0; i < 600; ++i)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
started+=($!)
exec 3>&-
wait_for test -s "$tmp/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$tmp/display")

# Openbox with its shipped settings, not a user's.
mkdir -p "$tmp/home" "$tmp/config"
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
started+=($!)
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for managed || { echo "openbox did not start" >&2; exit 1; }

"$@"
