#!/usr/bin/env bash
# The Japanese texts draw on a desktop whose only Japanese font is the one
# the Debian package depends on. The program runs under Xvfb three times,
# with fontconfig's rules as installed but its fonts limited to:
#   package  the font files of the packages the .deb depends on;
#   all      every font of this machine;
#   latin    DejaVu alone, a desktop without a CJK font.
# The strip (the button and the label's "プロセス数" — the count itself
# differs between runs) and the column headers must be pixel for pixel the
# same in "package" as in "all": a text the package's font cannot draw
# would be a row of missing-glyph boxes there and glyphs here. They must
# differ from "latin", where every Japanese text is boxes, or the compared
# areas hold no text.
#
#   tests/e2e/linux_glyphs.sh PROGRAM DEB WORK_DIR
set -euo pipefail

program=$1
deb=$2
work=$3
xsession_name=glyphs
source "$(dirname "$0")/../../scripts/linux_xsession.sh"

pid=""
cleanup() {
  if [[ -n "$pid" ]] && xsession_running "$pid"; then kill "$pid" 2>/dev/null || true; fi
  xsession_stop
}
trap cleanup EXIT

fail() {
  xsession_log "FAILED: $*"
  exit 1
}

rm -rf "$work"
mkdir -p "$work"

# fonts_conf NAME FILE...: a fontconfig setup with the system's rules and
# only FILE... as fonts (linked into a folder of their own).
fonts_conf() {
  local name=$1 file
  shift
  mkdir -p "$work/$name/fonts" "$work/$name/home"
  for file in "$@"; do ln -sf "$file" "$work/$name/fonts/"; done
  cat >"$work/$name/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <dir>$work/$name/fonts</dir>
  <cachedir>$work/$name/cache</cachedir>
</fontconfig>
EOF
}

font_files() { grep -E '\.(ttf|otf|ttc)$' || true; }

depends=$(dpkg-deb -f "$deb" Depends)
font_packages=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep '^fonts-' || true)
[[ -n "$font_packages" ]] || fail "the package depends on no font package: $depends"
# shellcheck disable=SC2086
mapfile -t package_fonts < <(dpkg -L $font_packages | font_files)
((${#package_fonts[@]} > 0)) || fail "no font files in $font_packages"
mapfile -t all_fonts < <(fc-list --format '%{file}\n' | font_files | sort -u)
mapfile -t latin_fonts < <(fc-list --format '%{file}\n' 'DejaVu Sans' | font_files | sort -u)
((${#latin_fonts[@]} > 0)) || fail "no DejaVu Sans on this machine (fonts-dejavu-core)"
fonts_conf package "${package_fonts[@]}"
fonts_conf all "${all_fonts[@]}"
fonts_conf latin "${latin_fonts[@]}"

xsession_start 800x600 || fail "no X session"

# capture NAME: the program's client area, drawn with fonts NAME.
capture() {
  local name=$1 window x y
  env -u QT_QPA_PLATFORM FONTCONFIG_FILE="$work/$name/fonts.conf" HOME="$work/$name/home" \
    XDG_DATA_HOME="$work/$name/home" "$program" >"$work/$name/proclist.log" 2>&1 &
  pid=$!
  window=$(xsession_find_window Form1 "$pid" 30) || fail "no window with fonts '$name'"
  x=$(xsession_window_value "$window" "Absolute upper-left X")
  y=$(xsession_window_value "$window" "Absolute upper-left Y")
  xsession_screenshot "$work/$name.png" "423x197+$x+$y"
  xsession_close_window Form1 "$pid" 15 || fail "the window did not close"
  wait "$pid" || fail "the program exited with code $? (fonts '$name')"
  pid=""
}

# The areas compared, WxH+X+Y in the client area: the button, the label's
# first 50 pixels (its five Japanese characters; the count comes after
# " : "), the header row.
areas=("75x25+24+5" "50x12+112+12" "423x16+0+34")

# same A B AREA: the two captures are equal in AREA.
same() {
  convert "$work/$1.png" -crop "$3" +repage "$work/$1.area.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/$2.area.png"
  [[ "$(compare -metric AE "$work/$1.area.png" "$work/$2.area.png" null: 2>&1 || true)" == 0 ]]
}

for name in package all latin; do capture "$name"; done
for area in "${areas[@]}"; do
  same package all "$area" ||
    fail "in $area the package's font draws otherwise than this machine's fonts ($work/package.png, $work/all.png)"
  ! same package latin "$area" ||
    fail "in $area the package's font draws as a desktop without a CJK font does ($work/latin.png)"
  echo "ok: $area drawn with the package's font ($font_packages) as with every font"
done
