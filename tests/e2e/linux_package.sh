#!/usr/bin/env bash
# The Debian package, made from this build with `cpack -G DEB`: its name and
# control fields, its owners and permissions, a stripped program, the same
# installed layout as `cmake --install` (tests/e2e/linux_layout.sh), and
# lintian's approval; then the program unpacked from it runs to its window
# and closes (linux_window.sh), draws its texts with the Japanese font it
# depends on alone (linux_glyphs.sh), and runs on Wayland without X
# (linux_wayland.sh).
#
#   tests/e2e/linux_package.sh BUILD_DIR VERSION WORK_DIR
set -euo pipefail

build=$1
version=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/linux_layout.sh"

fail() {
  echo "package: FAILED: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack"
}
deb=$work/out/proclist_${version}_$(dpkg --print-architecture).deb
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == proclist ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version)"
[[ "$(field Section)" == utils ]] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Description)" == *proclist* ]] || fail "the description does not say what proclist is"
# Computed from the libraries the program links, not written by hand.
depends=$(field Depends)
for library in libc6 libqt6widgets6 libstdc++6; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
# And what no library names: the Japanese face, Qt's Wayland plugin.
for package in fonts-ipafont-gothic qt6-wayland; do
  [[ ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done

# Everything owned by root; directories 755, files 644, the program 755.
dpkg-deb -c "$deb" | awk '
  $2 != "root/root" { print "owner " $2 ": " $6; bad = 1 }
  $6 ~ /\/$/ && $1 != "drwxr-xr-x" { print $1 ": " $6; bad = 1 }
  $6 == "./usr/bin/proclist" && $1 != "-rwxr-xr-x" { print $1 ": " $6; bad = 1 }
  $6 !~ /\/$/ && $6 != "./usr/bin/proclist" && $1 != "-rw-r--r--" { print $1 ": " $6; bad = 1 }
  END { exit bad }' >&2 || fail "owners or permissions"

root=$work/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/proclist
if readelf -S "$program" | grep -qE '\.symtab|\.debug_'; then
  fail "the program is not stripped"
fi
layout_check "$root/usr" "$(cd "$here/../.." && pwd)" || fail "the installed layout"
# Debian's own checks: no error and no warning (notes at info level stay).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log" >&2
  fail "lintian"
}
echo "package: ok: $(basename "$deb"), Depends: $depends"

bash "$here/linux_window.sh" "$program" "$work/window"
bash "$here/linux_glyphs.sh" "$program" "$deb" "$work/glyphs"
bash "$here/linux_wayland.sh" "$program" "$work/wayland"
