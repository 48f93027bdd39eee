#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as a desktop would, on
# a display of its own with a window manager and scratch XDG folders: the
# desktop entry validates, the file types are recognised by extension and by
# content, and mine files opened through the registered entry (gio open, then
# xdg-open) reach one program: the first starts it, the second is handed to
# it through its request socket. Closing it then leaves both files at the top
# of its recent-file list. Exits 77 when a tool is missing.
#   desktop_open.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

source "$source/tests/support/own_display.sh"
tnv_need_tools Xvfb openbox xdotool xprop xwininfo desktop-file-validate update-mime-database xdg-mime xdg-open gio mimetype

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
# The processes running an executable of the prefix, by resolved path.
pids_of() {
  # Processes that end meanwhile make find complain: not a failure.
  find /proc/[0-9]*/exe -maxdepth 0 -lname "$1" 2>/dev/null | cut -d/ -f3 || true
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/lib/tarnuvelle/bin/tarnuvelle
launcher=$prefix/lib/tarnuvelle/bin/tnvdde
entry=$prefix/share/applications/tarnuvelle.desktop

# The entry, as the desktop reads it.
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
grep -qxF "Exec=$launcher --launch %F" "$entry" || fail "Exec of the entry: $(grep '^Exec=' "$entry")"

mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime" "$tmp/files"
chmod 700 "$tmp/runtime"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION XDG_CONFIG_DIRS TNV_KEEP_XDG
export QT_QPA_PLATFORM=xcb

# The file types: by extension, and by content under another name.
update-mime-database "$prefix/share/mime"
cp "$source/resources/samples/demo.tnv" "$tmp/files/first mine.tnv"
cp "$source/resources/samples/demo.tnv" "$tmp/files/second.tnv"
cp "$source/resources/samples/demo.tnv" "$tmp/files/no extension"
"$prefix/bin/tnvtool" export-mdf "$tmp/files/second.tnv" "$tmp/files/topology.mdf" >/dev/null
pump=$(ls "$prefix"/lib/tarnuvelle/DBWaterPumps/*.pmp | head -n 1)
reducer=$(ls "$prefix"/lib/tarnuvelle/DBWaterPumps/*.rdc | head -n 1)
check_type() {
  local got
  got=$(xdg-mime query filetype "$1")
  [ "$got" = "$2" ] || fail "type of $1: $got, not $2"
}
check_type "$source/resources/samples/demo.tnv" application/x-tarnuvelle
check_type "$tmp/files/no extension" application/x-tarnuvelle
check_type "$pump" application/x-tarnuvelle-pump
check_type "$reducer" application/x-tarnuvelle-reducer
check_type "$tmp/files/topology.mdf" application/x-kromvital

# The entry registered as the opener of mine files.
xdg-mime default tarnuvelle.desktop application/x-tarnuvelle
[ "$(xdg-mime query default application/x-tarnuvelle)" = tarnuvelle.desktop ] || fail "default opener"

# A display and a window manager of its own.
tnv_start_display

# Settings as after a first start, so that no message waits before the frame.
"$prefix/bin/tarnuvelle" -install

one_program() { [ "$(pids_of "$program" | wc -l)" -eq 1 ]; }
no_launcher() { [ -z "$(pids_of "$launcher")" ]; }

# None runs: the first file starts the program.
gio open "$tmp/files/first mine.tnv"
wait_for one_program || fail "the program did not start"
pid=$(pids_of "$program")
started+=("$pid")
wait_for no_launcher || fail "the launcher did not end"

# It runs: the second file is handed to it.
xdg-open "$tmp/files/second.tnv"
sleep 0.5
wait_for no_launcher || fail "the launcher did not end"
one_program || fail "a second program started: $(pids_of "$program" | tr '\n' ' ')"

# The program opens a request's files on a later turn of its event loop than
# the one that took the request. Requests that open nothing, each sent once
# the one before was taken, take turns of their own: after three, the second
# file's opening has begun, and with it its place in the recent files.
for turn in 1 2 3; do
  "$prefix/bin/tnvdde" '[turn()]' || fail "the program did not take a request"
done

# Its frame: viewable, managed, a normal window with the program's title
# (read from _NET_WM_NAME: xdotool misreads Cyrillic patterns).
hex() { printf '0x%x' "$1"; }
find_frame() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    case "$(xprop -id "$w" _NET_WM_NAME 2>/dev/null)" in
    '_NET_WM_NAME(UTF8_STRING) = "Тарнувель'*) ;;
    *) continue ;;
    esac
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_NORMAL || continue
    xprop -root _NET_CLIENT_LIST | grep -qw "$(hex "$w")" || continue
    frame=$w
    return 0
  done
  return 1
}
wait_for find_frame || fail "no frame window of the program"

# What the window manager and the X server say when the key goes, for a failure.
window_state() {
  echo "== $1: frame $(hex "$frame")"
  xprop -root _NET_ACTIVE_WINDOW _NET_CLIENT_LIST_STACKING
  echo "input focus: $(xdotool getwindowfocus 2>&1)"
  local w
  for w in $(xdotool search --pid "$pid"); do
    echo "$(hex "$w") $(xwininfo -id "$w" | grep -E 'Map State' | tr -s ' ')"
    xprop -id "$w" _NET_WM_NAME _NET_WM_WINDOW_TYPE _NET_WM_STATE | sed 's/^/   /'
  done
}

# Active for the window manager and holding the input focus. The key then
# goes through XTEST to the window manager's binding, which closes the
# window it holds active: xdotool's key after windowactivate would be sent to
# the window itself whenever the input focus is elsewhere at that moment, and
# a program takes no alt+F4 of its own.
frame_active() {
  [ "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')" = "$(hex "$frame")" ] &&
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ]
}
xdotool windowactivate "$frame"
wait_for frame_active || fail "the frame did not become active: $(window_state now)"
window_state "at the key" >"$tmp/windows.txt" 2>&1
xdotool key --clearmodifiers alt+F4

# Closed through the window manager, it writes its recent files. A close that
# comes while a document is still busy reading the second file is refused,
# without a word, as the program refuses every close while a document is
# busy (seen on a loaded machine, the frame active and focused at the key):
# a user presses the key again, and so does the test, while the frame is
# still the active window and the program runs.
gone() { ! kill -0 "$pid" 2>/dev/null; }
gone_soon() {
  local i
  for ((i = 0; i < 50; ++i)); do
    gone && return 0
    sleep 0.1
  done
  return 1
}
for press in 2 3 4 5 6 7 8 9 10 11 12; do
  gone_soon && break
  frame_active || break
  echo "== the frame still active: alt+F4 again ($press)" >>"$tmp/windows.txt"
  xdotool key --clearmodifiers alt+F4
done
if ! wait_for gone; then
  window_state "60 s later" >>"$tmp/windows.txt" 2>&1
  cat "$tmp/windows.txt" >&2
  fail "the program did not end after its window was closed"
fi

settings=$XDG_CONFIG_HOME/Brundlex/HKEY_CURRENT_USER.tnvreg
recent=$(grep -A2 -F '[Software\Brundlex\Tarnuvelle\1.0\Files]' "$settings")
expected=$(printf '%s\n"0"="%s"\n"1"="%s"' '[Software\Brundlex\Tarnuvelle\1.0\Files]' \
  "$tmp/files/second.tnv" "$tmp/files/first mine.tnv")
[ "$recent" = "$expected" ] || fail "the recent files are: $recent"
echo "desktop open road: ok"
