#!/usr/bin/env bash
# Installs the build as `cmake --install` does for a user and checks the
# tree: the commands and the program's tree in lib/, its help and starter
# database under share/ reached through links beside bin/ (the program root
# is the program's folder less its last four characters), no empty folder,
# manual pages and documents as Debian ships them, the desktop entry written
# into its place only, and a program that finds its help. Then installs
# again, and over an earlier layout that had the shared files in lib/.
#   install_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"
root=$prefix/lib/tarnuvelle
data=$prefix/share/tarnuvelle

# (The commands, the desktop's files and the icons: Program.InstallLayout.)
# Beside bin/, a link to each shared file, with a relative target.
for folder in Help DBWaterPumps; do
  [ -d "$root/$folder" ] && [ ! -L "$root/$folder" ] || fail "no folder $root/$folder"
  shared=$(cd "$data/$folder" && find . -type f | sort)
  [ -n "$shared" ] || fail "nothing in $data/$folder"
  [ "$(cd "$root/$folder" && find . -type l | sort)" = "$shared" ] || fail "links of $folder"
done
[ "$(readlink "$root/Help/index.html")" = ../../../share/tarnuvelle/Help/index.html ] || fail "help link"
[ "$(readlink "$root/Help/img/frame.png")" = ../../../../share/tarnuvelle/Help/img/frame.png ] || fail "picture link"
[ -f "$root/Help/index.html" ] || fail "no help through the link"
ls "$root"/DBWaterPumps/*.pmp "$root"/DBWaterPumps/*.rdc >/dev/null || fail "no starter files through the links"
# In lib/ nothing but the programs and the links.
others=$(find "$root" -type f -not -path "$root/bin/*")
[ -z "$others" ] || fail "files in lib/ beside the programs: $others"
empty=$(find "$prefix" -type d -empty)
[ -z "$empty" ] || fail "empty folders: $empty"

# Manual pages and documents, compressed with gzip -9n: no name, no time.
gzip_plain() {
  gzip -t "$1" || fail "not gzip: $1"
  # Bytes 3 to 7: flags (0: no name) and the time (0).
  [ "$(od -An -tx1 -j3 -N5 "$1" | tr -d ' \n')" = 0000000000 ] || fail "name or time in $1"
}
for command in tarnuvelle tnvtool tnvdde; do
  page=$prefix/share/man/man1/$command.1.gz
  gzip_plain "$page"
  zcat "$page" | grep -q "^\.SH EXIT STATUS" || fail "no exit codes in $page"
  if command -v man >/dev/null; then
    said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$said" ] || fail "man $page: $said"
  fi
done
docs=$prefix/share/doc/tarnuvelle
gzip_plain "$docs/changelog.gz"
version=$(sed -n 's/^project(Tarnuvelle VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
zcat "$docs/changelog.gz" | head -n 1 | grep -q "^tarnuvelle ($version) " || fail "changelog of another version"
head -n 1 "$docs/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright not machine-readable"

# The desktop entry is written into its place, not into the build.
# (cpack's own staging holds one, as it holds the whole package.)
made=$(find "$build" -path "$build/_CPack_Packages" -prune -o -name tarnuvelle.desktop -print)
[ -z "$made" ] || fail "written into the build: $made"

# The installed program finds its help beside bin/.
mkdir -p "$tmp/home" "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/tarnuvelle" -install
grep -qxF "\"HelpPath\"=\"$root/Help/\"" "$tmp/config/Brundlex/HKEY_CURRENT_USER.tnvreg" ||
  fail "help folder: $(grep HelpPath "$tmp/config/Brundlex/HKEY_CURRENT_USER.tnvreg")"

# Installed again: the same tree.
cmake --install "$build" --prefix "$prefix" >"$tmp/again.log" || fail "second install"
[ -L "$root/Help/index.html" ] && [ -f "$root/Help/index.html" ] || fail "second install: no help link"

# Over an earlier layout, which had the shared files in real folders: each
# installed file gives way to its link, the user's own files stay.
old=$tmp/old
mkdir -p "$old/lib/tarnuvelle/Help" "$old/lib/tarnuvelle/DBWaterPumps"
echo old >"$old/lib/tarnuvelle/Help/index.html"
starter=$(basename "$(ls "$data"/DBWaterPumps/*.pmp | head -n 1)")
echo old >"$old/lib/tarnuvelle/DBWaterPumps/$starter"
echo mine >"$old/lib/tarnuvelle/DBWaterPumps/own.pmp"
cmake --install "$build" --prefix "$old" >/dev/null || fail "install over an earlier layout"
[ -L "$old/lib/tarnuvelle/Help/index.html" ] && cmp -s "$old/lib/tarnuvelle/Help/index.html" "$data/Help/index.html" ||
  fail "the old help page stayed"
[ -L "$old/lib/tarnuvelle/DBWaterPumps/$starter" ] || fail "the old starter file stayed"
[ "$(cat "$old/lib/tarnuvelle/DBWaterPumps/own.pmp")" = mine ] || fail "the user's own database file is gone"
echo "install tree: ok"
