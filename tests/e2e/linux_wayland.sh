#!/usr/bin/env bash
# The Linux program on Wayland with no X server: under a headless weston
# (Debian's), with WAYLAND_DISPLAY set and no DISPLAY, its window "Form1"
# maps (weston's scene graph shows it as the program's top-level window)
# and a press of its button refreshes the list (through AT-SPI: weston's
# headless compositor takes no input, so no key or click reaches it; nor
# can it ask the window to close, so the program is ended at the end).
# And with no display at all the program says so in one line and exits
# with code 1, without an abort.
#
#   tests/e2e/linux_wayland.sh PROGRAM OUTPUT_DIR
set -euo pipefail

# A session bus of its own, on which the accessibility bus is started, and
# a runtime folder of its own, where that bus puts its socket (else it is
# one per user, and tests running side by side would take each other's).
if [[ -z "${PROCLIST_ATSPI_RUNTIME:-}" ]]; then
  PROCLIST_ATSPI_RUNTIME=$(mktemp -d)
  chmod 700 "$PROCLIST_ATSPI_RUNTIME"
  export PROCLIST_ATSPI_RUNTIME XDG_RUNTIME_DIR=$PROCLIST_ATSPI_RUNTIME
  status=0
  dbus-run-session -- bash "$0" "$@" || status=$?
  rm -rf "$PROCLIST_ATSPI_RUNTIME"
  exit "$status"
fi

program=$1
output=$2
probe=(/usr/bin/python3 "$(dirname "$0")/atspi_probe.py")
source "$(dirname "$0")/xsession.sh"
xsession_name=wayland

fail() {
  xsession_log "FAILED: $*"
  for log in "$output"/*.log; do [[ -s "$log" ]] && sed "s|^|  $(basename "$log"): |" "$log" >&2; done
  exit 1
}

rm -rf "$output"
mkdir -p "$output"
runtime=$XDG_RUNTIME_DIR
weston_pid="" pid="" sleeper=""
cleanup() {
  for p in "$sleeper" "$pid" "$weston_pid"; do
    if [[ -n "$p" ]] && kill "$p" 2>/dev/null; then wait "$p" 2>/dev/null || true; fi
  done
  return 0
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

socket=proclist-e2e
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --debug \
  --no-config >"$output/weston.log" 2>&1 &
weston_pid=$!
xsession_wait 15 test -S "$runtime/$socket" || fail "weston did not start"

env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$output/proclist.log" 2>&1 </dev/null &
pid=$!

# mapped: weston shows the program's top-level window Form1.
mapped() {
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket timeout 5 weston-debug scene-graph \
    >"$output/scene.txt" 2>/dev/null || true
  grep -q "role xdg_toplevel, PID $pid, .*top-level window 'Form1' of proclist" "$output/scene.txt"
}
xsession_wait 30 mapped || fail "no window Form1 of process $pid in weston's scene graph"
grep -q "Could not\|xcb" "$output/proclist.log" && fail "the program did not start on Wayland alone"
echo "ok: the window maps on Wayland"

sleep 600 &
sleeper=$!
"${probe[@]}" no-row "$pid" "$sleeper" || fail "process $sleeper is in the list before any refresh"
"${probe[@]}" press "$pid" || fail "the button could not be pressed"
IFS=$'\t' read -r label rows < <("${probe[@]}" wait-row "$pid" "$sleeper" 15) ||
  fail "pressing the button did not refresh the list"
[[ "$label" == "プロセス数 : $rows" ]] || fail "the label reads '$label' over $rows rows"
echo "ok: the button refreshed the list on Wayland ($label)"
xsession_running "$pid" || fail "the program ended"
