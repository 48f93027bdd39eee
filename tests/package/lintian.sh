#!/usr/bin/env bash
# Builds the Debian package as `cpack -G DEB` does, into a scratch folder,
# and has Debian's checker look at it: no error and no warning. Exits 77 when
# lintian or dpkg-deb is missing.
#   lintian.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in lintian dpkg-deb cpack; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log") || {
  cat "$tmp/cpack.log" >&2
  echo "FAILED: cpack" >&2
  exit 1
}
deb=$(ls "$tmp"/out/*.deb)
# Every tag shown, the pedantic and informational ones too; only errors and
# warnings fail.
status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$tmp/lintian.log" || true
[ "$status" -eq 0 ] || {
  echo "FAILED: lintian found errors or warnings (status $status)" >&2
  exit 1
}
echo "lintian: no error and no warning"
