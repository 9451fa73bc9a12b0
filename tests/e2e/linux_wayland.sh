#!/usr/bin/env bash
# The Linux program on Wayland with no X server for it (WAYLAND_DISPLAY set,
# no DISPLAY), under Debian's weston:
#   - headless (no input, no screen): the window "Form1" maps (weston's
#     scene graph shows it as the program's top-level window) and a press
#     of its button, through AT-SPI, refreshes the list;
#   - nested in Xvfb (the x11 backend, whose window takes xdotool's keys and
#     clicks and hands them to the program as Wayland input): with the focus
#     on the button Enter refreshes the list, and a click on the close
#     button of the window's frame (drawn by Qt's Wayland decoration) ends
#     the program with exit code 0.
# A refresh is seen as a process started just before it showing up in the
# list. And with no display at all the program says so in one line and
# exits with code 1, without an abort.
#
#   tests/e2e/linux_wayland.sh PROGRAM OUTPUT_DIR
set -euo pipefail

source "$(dirname "$0")/atspi_bus.sh" "$0" "$@"

program=$1
output=$2
xsession_name=wayland
source "$(dirname "$0")/../../scripts/linux_xsession.sh"

fail() {
  xsession_log "FAILED: $*"
  for log in "$output"/*.log; do [[ -s "$log" ]] && sed "s|^|  $(basename "$log"): |" "$log" >&2; done
  exit 1
}

rm -rf "$output"
mkdir -p "$output"
runtime=$XDG_RUNTIME_DIR
weston_pid="" pid="" sleepers=()
cleanup() {
  local p
  for p in "${sleepers[@]}" "$pid" "$weston_pid"; do
    if [[ -n "$p" ]] && kill "$p" 2>/dev/null; then wait "$p" 2>/dev/null || true; fi
  done
  xsession_stop
}
trap cleanup EXIT

# No display at all: one line, exit code 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" \
  "$program" >"$output/none.out" 2>&1 </dev/null || status=$?
[[ "$status" == 1 ]] || fail "with no display the exit code is $status, not 1"
[[ "$(wc -l <"$output/none.out")" == 1 ]] && grep -q 'no display' "$output/none.out" ||
  fail "with no display the program printed: $(cat "$output/none.out")"
echo "ok: no display: $(cat "$output/none.out") (exit code 1)"

# start_weston NAME BACKEND_OPTION...: weston on the socket NAME.
start_weston() {
  local socket=$1
  shift
  XDG_RUNTIME_DIR=$runtime weston --socket="$socket" --debug --no-config "$@" \
    >"$output/weston-$socket.log" 2>&1 &
  weston_pid=$!
  xsession_wait 15 test -S "$runtime/$socket" || fail "weston ($*) did not start"
}

# start_program SOCKET: the program on that compositor alone.
start_program() {
  env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$1" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$output/proclist-$1.log" 2>&1 </dev/null &
  pid=$!
}

# mapped SOCKET: weston shows the program's top-level window Form1 (its
# lines of the scene graph in $output/form-SOCKET.txt).
mapped() {
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$1 timeout 5 weston-debug scene-graph \
    >"$output/scene-$1.txt" 2>/dev/null || true
  grep -A2 "role xdg_toplevel, PID $pid, .*top-level window 'Form1' of proclist" \
    "$output/scene-$1.txt" >"$output/form-$1.txt"
}

wait_mapped() {
  xsession_wait 30 mapped "$1" || fail "no window Form1 of process $pid in weston's scene graph"
  ! grep -q "xcb" "$output/proclist-$1.log" || fail "the program looked for an X server"
}

# new_process: starts a process of this test's own (its PID in $sleeper)
# and checks that the list does not show it yet.
new_process() {
  sleep 600 &
  sleeper=$!
  sleepers+=("$sleeper")
  "${atspi_probe[@]}" no-row "$pid" "$sleeper" || fail "process $sleeper is in the list before a refresh"
}

# refreshed WHAT: the list shows the last new process, and the label its rows.
refreshed() {
  local label rows
  IFS=$'\t' read -r label rows < <("${atspi_probe[@]}" wait-row "$pid" "$sleeper" 15) ||
    fail "$1 did not refresh the list"
  [[ "$label" == "プロセス数 : $rows" ]] || fail "after $1 the label reads '$label' over $rows rows"
  echo "ok: $1 refreshed the list ($label)"
}

# Headless.
start_weston headless --backend=headless-backend.so
start_program headless
wait_mapped headless
echo "ok: the window maps on a headless Wayland compositor"
new_process
"${atspi_probe[@]}" press "$pid" || fail "the button could not be pressed"
refreshed "a press of the button (headless)"
xsession_running "$pid" || fail "the program ended"
kill "$pid" "$weston_pid"
wait "$pid" "$weston_pid" 2>/dev/null || true
pid="" weston_pid=""

# Nested in Xvfb, for the input. On a bare X server: a window manager
# sometimes left weston's window unmapped, and nothing here needs one.
xsession_start 1024x768 || fail "no X session"
openbox_pid=$(cat "$xsession_dir/openbox.pid")
kill "$openbox_pid"
xsession_wait 10 xsession_ended "$openbox_pid" || fail "openbox did not end"
start_weston nested --backend=x11-backend.so --use-pixman --width=800 --height=600
weston_window=""
# weston logs the X window its output is drawn in; it must be mapped.
find_weston_window() {
  weston_window=$(sed -n 's/.*x11 output .*window id \([0-9]*\).*/\1/p' "$output/weston-nested.log")
  [[ -n "$weston_window" ]] && xsession_is_viewable "$weston_window"
}
xsession_wait 15 find_weston_window || fail "no window of weston's on the X display"
start_program nested
wait_mapped nested
echo "ok: the window maps on weston in Xvfb"

# Where the window is, in X's coordinates: weston's output fills weston's
# window, and its scene graph gives the window (frame and all) and its
# client area (the opaque part; the frame's title bar is above it).
read -r _ top _ _ < <(sed -n 's/.*position: (\([0-9-]*\), \([0-9-]*\)) -> .*/\1 \2/p' \
  "$output/form-nested.txt")
read -r client_left client_top client_right client_bottom < <(
  sed -n 's/.*opaque: (\([0-9-]*\), \([0-9-]*\)) -> (\([0-9-]*\), \([0-9-]*\)).*/\1 \2 \3 \4/p' \
    "$output/form-nested.txt")
[[ -n "$top" && -n "$client_bottom" ]] || fail "no geometry in $output/form-nested.txt"
origin_x=$(xsession_window_value "$weston_window" "Absolute upper-left X")
origin_y=$(xsession_window_value "$weston_window" "Absolute upper-left Y")

# point_at X Y: the pointer at weston's point X,Y. weston follows the X
# pointer from the moment it enters weston's window, so it comes in from
# outside it (the screen's far corner) each time.
point_at() {
  xdotool mousemove --sync 1023 767 mousemove --sync $((origin_x + $1)) $((origin_y + $2))
}

new_process
# A click in the list gives the window and the list the focus; Tab moves it
# to the button.
point_at $(((client_left + client_right) / 2)) $((client_bottom - 20))
xdotool click 1 key --clearmodifiers Tab key --clearmodifiers Return
refreshed "Enter on the button (Wayland)"

# The frame's close button, at the right of the title bar; the click is
# repeated (bounded) until the program has gone.
click_close() {
  point_at $((client_right - 14)) $((top + (client_top - top) / 2))
  xdotool click 1
  xsession_wait 2 xsession_ended "$pid"
}
xsession_wait 15 click_close || fail "a click on the frame's close button did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[[ "$status" == 0 ]] || fail "closed on Wayland, the program exited with code $status"
echo "ok: closed on Wayland, the program exited with code 0"
