#!/bin/sh
# The keys of proclist.exe end to end, under Wine on the test session's
# display, typed through the X server as a user's are: a click on a row of
# the list, F5, the start of a name, Ctrl+C.
#
# The probe process starts after the window's first refresh, so only a
# refresh by F5 puts its row in the list; typing its name then selects that
# row (the list's own search), and Ctrl+C puts the row on the clipboard, its
# five cells tab-separated. Without the refresh the row clicked first would
# stay selected and be copied instead.
#
#   windows_keys.sh WINE_RUN PREFIX PROCLIST_EXE PROBE_EXE
set -eu

wineRun=$1
prefix=$2
exe=$3
probe=$4
probeName=$(basename "$probe")

DISPLAY=$(cat "$prefix.session/display")
export DISPLAY

work=$(mktemp -d)
proclistPid=""
probePid=""
cleanup() {
  touch "$work/stop"
  [ -z "$probePid" ] || wait "$probePid" 2>/dev/null || true
  [ -z "$proclistPid" ] || kill "$proclistPid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/proclist.log" ] && sed 's/^/proclist: /' "$work/proclist.log" >&2
  exit 1
}

# Polls `command` every 0.1 s until it succeeds, at most `tries` times.
wait_for() {
  tries=$1
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Output to files: a pipe would be held open by Wine's services.
"$wineRun" "$prefix" "$exe" </dev/null >"$work/proclist.log" 2>&1 &
proclistPid=$!

find_window() {
  window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && return 0
  kill -0 "$proclistPid" 2>/dev/null || fail "proclist.exe ended before showing its window"
  return 1
}
# The window appears once the first refresh is done.
window=""
wait_for 600 find_window || fail "no visible window Form1 after 60 s"

"$wineRun" "$prefix" "$probe" linger "Z:$work/probe.pid" "Z:$work/stop" \
  </dev/null >"$work/probe.log" 2>&1 &
probePid=$!
wait_for 300 test -s "$work/probe.pid" || fail "the probe did not start"
pid=$(cat "$work/probe.pid")

# A row of the list (below its header, which the font makes about 20
# pixels high, within the client area's 197), which the click selects and
# which gives the list the focus; then the keys, handled in order.
xdotool mousemove --window "$window" 40 80 click 1
xdotool key F5

# The clipboard holds the probe's row (by its name and PID: nothing left
# from before can pass for it).
copied() {
  "$wineRun" "$prefix" "$probe" get "Z:$work/clipboard.txt" </dev/null >/dev/null 2>&1 &&
    grep -q "^$probeName	$pid	" "$work/clipboard.txt"
}
# The list's search takes the letters typed in quick succession as one
# name; a machine slow enough to part them would find another row. Typing
# again starts a new search, so a few tries leave nothing to chance but the
# refresh itself.
attempt=1
while :; do
  xdotool type --delay 20 "${probeName%.exe}"
  xdotool key ctrl+c
  wait_for 30 copied && break
  attempt=$((attempt + 1))
  [ "$attempt" -le 5 ] ||
    fail "the clipboard holds \"$(cat "$work/clipboard.txt" 2>/dev/null || true)\", not the probe's row"
done

# The row's five cells: the name, the PID, the working set, the threads and
# the CPU time, tab-separated, with no line end.
row=$(cat "$work/clipboard.txt")
echo "copied: $row"
echo "$row" | awk -F'\t' -v pid="$pid" '
  NF != 5 { print "FAIL: " NF " cells, not 5"; exit 1 }
  $2 != pid { print "FAIL: PID " $2 ", not " pid; exit 1 }
  $3 !~ /^[0-9][0-9,. ]* KB$/ { print "FAIL: working set \"" $3 "\""; exit 1 }
  $4 !~ /^[1-9][0-9]*$/ { print "FAIL: threads \"" $4 "\""; exit 1 }
  $5 !~ /^[0-9]+:[0-5][0-9]:[0-5][0-9]$/ { print "FAIL: CPU time \"" $5 "\""; exit 1 }
' >&2 || fail "the copied row is not the probe's five cells"
[ "$(tail -c 1 "$work/clipboard.txt" | od -An -c | tr -d ' ')" != '\n' ] ||
  fail "the copy ends in a line end"

wmctrl -i -c "$window"
ended() { ! kill -0 "$proclistPid" 2>/dev/null; }
wait_for 300 ended || fail "proclist.exe still running 30 s after its window was closed"
status=0
wait "$proclistPid" || status=$?
proclistPid=""
[ "$status" -eq 0 ] || fail "proclist.exe exited with code $status"
echo "F5 refreshed and Ctrl+C copied the probe's row"
