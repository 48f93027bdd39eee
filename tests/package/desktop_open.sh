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
tnv_need_tools Xvfb openbox xdotool xprop desktop-file-validate update-mime-database xdg-mime xdg-open gio mimetype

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

# Closed through the window manager, it writes its recent files.
frame_shown() { xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; }
wait_for frame_shown || fail "no window of the program"
window=$(xdotool search --onlyvisible --pid "$pid" | head -n 1)
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
gone() { ! kill -0 "$pid" 2>/dev/null; }
wait_for gone || fail "the program did not end after its window was closed"

settings=$XDG_CONFIG_HOME/Brundlex/HKEY_CURRENT_USER.tnvreg
recent=$(grep -A2 -F '[Software\Brundlex\Tarnuvelle\1.0\Files]' "$settings")
expected=$(printf '%s\n"0"="%s"\n"1"="%s"' '[Software\Brundlex\Tarnuvelle\1.0\Files]' \
  "$tmp/files/second.tnv" "$tmp/files/first mine.tnv")
[ "$recent" = "$expected" ] || fail "the recent files are: $recent"
echo "desktop open road: ok"
