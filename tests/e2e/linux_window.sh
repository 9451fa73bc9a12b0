#!/usr/bin/env bash
# End to end: the real program under Xvfb with openbox. Its window "Form1"
# appears with a 423x197 client area, centred, with the hints the form asks
# for; a screenshot is saved; the refresh button is clicked; the window is
# closed through the window manager and the program exits with code 0.
#
#   tests/e2e/linux_window.sh PROGRAM OUTPUT_DIR
set -euo pipefail

program=$1
output=$2
xsession_name=e2e
source "$(dirname "$0")/../../scripts/linux_xsession.sh"

pid=""
cleanup() {
  if [[ -n "$pid" ]] && xsession_running "$pid"; then kill "$pid" 2>/dev/null || true; fi
  xsession_stop
}
trap cleanup EXIT

fail() {
  xsession_log "FAILED: $*"
  [[ -s "$output/proclist.log" ]] && sed 's/^/  program: /' "$output/proclist.log" >&2
  exit 1
}

expect() {  # NAME ACTUAL WANTED
  [[ "$2" == "$3" ]] || fail "$1 is '$2', expected '$3'"
  echo "ok: $1 = $2"
}

readonly screen_width=1280 screen_height=800
mkdir -p "$output"
xsession_start "${screen_width}x${screen_height}" || fail "no X session"

# In sanitizer builds: libdbus, which Qt's X platform loads, keeps a buffer
# to the end that LeakSanitizer reports; it is not the program's.
printf 'leak:libdbus-1.so\n' >"$output/lsan.supp"
export LSAN_OPTIONS="suppressions=$output/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

env -u QT_QPA_PLATFORM "$program" >"$output/proclist.log" 2>&1 &
pid=$!
window=$(xsession_find_window Form1 "$pid" 30) || fail "no window"

expect "client width" "$(xsession_window_value "$window" Width)" 423
expect "client height" "$(xsession_window_value "$window" Height)" 197

# The frame, as openbox reports it.
frame=$(xsession_frame_geometry "$window") || fail "the window was not framed"
IFS='x+' read -r outer_width outer_height outer_x outer_y <<<"$frame"
((outer_x >= 0 && outer_y >= 0)) || fail "the frame lies off the desktop at $outer_x,$outer_y"
expect "frame left (centred)" "$outer_x" $(((screen_width - outer_width) / 2))
expect "frame top (centred)" "$outer_y" $(((screen_height - outer_height) / 2))

# Motif hints: flags, functions, decorations. The window can be resized,
# moved and closed, but offers no minimise or maximise (openbox draws its
# own buttons regardless, by its design; other window managers follow the
# hints).
read -r _ functions decorations _ < <(
  xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= *//; s/,/ /g')
((functions & 0x02)) || fail "the window cannot be resized (functions $functions)"
((functions & 0x20)) || fail "the window cannot be closed (functions $functions)"
((!(functions & 0x18))) || fail "the window offers minimise or maximise (functions $functions)"
((!(decorations & 0x60))) || fail "the window asks for minimise or maximise buttons ($decorations)"
echo "ok: window manager hints: functions $functions, decorations $decorations"

xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (16 x 16)' || fail "no 16x16 window icon"
echo "ok: window icon"

xsession_screenshot "$output/linux_screen.png"
xsession_screenshot "$output/linux_window.png" "$frame"
echo "ok: screenshots in $output"

# A click on "表示更新" (left 24, top 5, 75x25) refreshes; the program goes on.
xdotool mousemove --window "$window" 61 17 click 1
sleep 0.5
xsession_running "$pid" || fail "the program ended after a click on the button"
xsession_is_viewable "$window" || fail "the window went away after a click on the button"
echo "ok: still running after a click on the button"

xsession_close_window Form1 "$pid" 15 || fail "closing the window did not end the program"
status=0
wait "$pid" || status=$?
pid=""
expect "exit code" "$status" 0
