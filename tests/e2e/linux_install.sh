#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry, its icons, its
# manual page, its AppStream entry and its licence where desktops and
# tools look for them (tests/e2e/linux_layout.sh).
#
#   tests/e2e/linux_install.sh BUILD_DIR PREFIX
set -euo pipefail

build=$1
prefix=$2
source "$(dirname "$0")/linux_layout.sh"

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
layout_check "$prefix" "$(cd "$(dirname "$0")/../.." && pwd)" || {
  echo "install: FAILED" >&2
  exit 1
}
echo "install: ok: the program, the desktop entry, the icons, the manual, the AppStream entry, the licence"
