# Sourced by the test scripts that run on a display of their own whose
# windows openbox manages, as a user's desktop does (Xvfb alone runs no
# window manager). Sets `tmp`, a scratch folder removed at exit together
# with every process whose id is put in `started`.

# Exits 77 (skipped) when one of the tools is missing.
tnv_need_tools() {
  local tool
  for tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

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

# Starts Xvfb and openbox on it, with openbox's shipped settings rather than
# a user's, and exports DISPLAY.
tnv_start_display() {
  exec 3>"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  started+=($!)
  exec 3>&-
  wait_for test -s "$tmp/display" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n 1 "$tmp/display")
  mkdir -p "$tmp/openbox/home" "$tmp/openbox/config"
  # A window manager that ends before it manages the display is started
  # again; when it never does, its log and the server's say why (once, on a
  # loaded machine, it did not start and nothing was kept to tell).
  local try
  for try in 1 2 3; do
    HOME=$tmp/openbox/home XDG_CONFIG_HOME=$tmp/openbox/config openbox --sm-disable >>"$tmp/openbox.log" 2>&1 &
    tnv_wm=$!
    started+=($tnv_wm)
    local i
    for ((i = 0; i < 600; ++i)); do
      tnv_display_managed && return 0
      kill -0 "$tnv_wm" 2>/dev/null || break
      sleep 0.1
    done
    # Still running and not managing after the bound: no second try.
    kill -0 "$tnv_wm" 2>/dev/null && break
  done
  echo "openbox did not start" >&2
  echo "--- openbox:" >&2; cat "$tmp/openbox.log" >&2 || true
  echo "--- Xvfb:" >&2; cat "$tmp/xvfb.log" >&2 || true
  exit 1
}
tnv_display_managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
