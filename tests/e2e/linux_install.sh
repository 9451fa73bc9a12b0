#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icons where
# desktops look for them, and the entry names what was installed.
#
#   tests/e2e/linux_install.sh BUILD_DIR PREFIX
set -euo pipefail

build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "install: FAILED: $*" >&2
  exit 1
}

[[ -x "$prefix/bin/proclist" ]] || fail "no bin/proclist"
desktop=$prefix/share/applications/proclist.desktop
[[ -f "$desktop" ]] || fail "no share/applications/proclist.desktop"
for size in 16 32 48; do
  [[ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/proclist.png" ]] ||
    fail "no ${size}x${size} icon"
done
[[ -f "$prefix/share/icons/hicolor/scalable/apps/proclist.svg" ]] || fail "no scalable icon"

exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[[ "$exec_name" == proclist ]] || fail "the entry runs '$exec_name'"
[[ "$icon_name" == proclist ]] || fail "the entry shows icon '$icon_name'"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the entry"
fi
echo "install: ok: bin/proclist, the desktop entry and the hicolor icons"
