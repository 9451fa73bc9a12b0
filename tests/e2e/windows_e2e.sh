#!/bin/sh
# proclist.exe end to end, under Wine on the test session's display: it
# shows one window "Form1" with a 423x197 client area, a screenshot is
# taken, a click on its button leaves it running, and closing the window
# through the window manager ends the program with exit code 0.
#
#   windows_e2e.sh WINE_RUN PREFIX PROCLIST_EXE SCREENSHOT
set -eu

wineRun=$1
prefix=$2
exe=$3
screenshot=$4

DISPLAY=$(cat "$prefix.session/display")
export DISPLAY

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/proclist.log" ] && sed 's/^/proclist: /' "$work/proclist.log" >&2
  exit 1
}

# Output to a file: a pipe would be held open by Wine's services.
"$wineRun" "$prefix" "$exe" </dev/null >"$work/proclist.log" 2>&1 &
winePid=$!

# The window appears once the first refresh is done.
window=""
tries=0
while [ -z "$window" ]; do
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
  tries=$((tries + 1))
  [ $tries -le 600 ] || fail "no visible window Form1 after 60 s"
  kill -0 $winePid 2>/dev/null || fail "proclist.exe ended before showing its window"
  [ -n "$window" ] || sleep 0.1
done

count=$(xdotool search --onlyvisible --name '^Form1$' | wc -l)
[ "$count" -eq 1 ] || fail "$count windows Form1"

# The X window is the client area (the window manager adds the frame).
geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "423x197" ] || fail "client area is $geometry, not 423x197"

# On the taskbar: the window manager lists it, and nothing asks to skip it.
wmctrl -l | grep -q ' Form1$' || fail "the window manager does not list Form1"
if xprop -id "$window" _NET_WM_STATE | grep -q SKIP_TASKBAR; then
  fail "Form1 asks to be left off the taskbar"
fi

# Let the first paint finish before the picture is taken.
sleep 1
import -window root "$screenshot" || fail "no screenshot"
echo "screenshot: $screenshot"

# A real click on "表示更新" (the button's centre: 24 + 75/2, 5 + 25/2 in the
# client area) refreshes the list; the program keeps running.
xdotool mousemove --window "$window" 61 17 click 1
sleep 0.5
kill -0 $winePid 2>/dev/null || fail "proclist.exe ended after a click on its button"
[ -n "$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null)" ] ||
  fail "the window is gone after a click on its button"

wmctrl -i -c "$window"
tries=0
while kill -0 $winePid 2>/dev/null; do
  tries=$((tries + 1))
  if [ $tries -gt 300 ]; then
    kill $winePid 2>/dev/null || true
    fail "proclist.exe still running 30 s after its window was closed"
  fi
  sleep 0.1
done
status=0
wait $winePid || status=$?
[ "$status" -eq 0 ] || fail "proclist.exe exited with code $status"
echo "proclist.exe exited with code 0"
