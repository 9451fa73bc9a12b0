#!/usr/bin/env bash
# End to end: the display goes away under the running program (a logout, an
# X server restart, a lost forwarded connection). The program is started in
# a throw-away X session, its window is waited for, then the X server is
# killed: the program must end with exit code 1, as Qt ends a program whose
# display connection broke, and not with a signal (a crash in its teardown).
#
#   tests/e2e/linux_lost_display.sh PROGRAM OUTPUT_DIR
set -euo pipefail

program=$1
output=$2
xsession_name=e2e-lost-display
source "$(dirname "$0")/../../scripts/linux_xsession.sh"

pid=""
cleanup() {
  if [[ -n "$pid" ]] && xsession_running "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  xsession_stop
}
trap cleanup EXIT

fail() {
  xsession_log "FAILED: $*"
  [[ -s "$output/proclist.log" ]] && sed 's/^/  program: /' "$output/proclist.log" >&2
  exit 1
}

mkdir -p "$output"
rm -f "$output/proclist.log"
xsession_start 1280x800 || fail "no X session"

printf 'leak:libdbus-1.so\n' >"$output/lsan.supp"
export LSAN_OPTIONS="suppressions=$output/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# No core file is written, whatever the machine's core pattern says: a crash
# shows in the exit status alone.
ulimit -c 0
env -u QT_QPA_PLATFORM "$program" >"$output/proclist.log" 2>&1 &
pid=$!
xsession_find_window Form1 "$pid" 30 >/dev/null || fail "no window"

# The X server goes, abruptly; the window manager loses it too.
xvfb=$(cat "$xsession_dir/xvfb.pid")
kill -KILL "$xvfb"
{ wait "$xvfb" || true; } 2>/dev/null

# Bounded: the program notices at its next read of the connection, at once.
deadline=$((SECONDS + 30))
while xsession_running "$pid"; do
  ((SECONDS < deadline)) || fail "the program still runs 30 s after its display went away"
  sleep 0.1
done
status=0
wait "$pid" || status=$?
pid=""
((status == 1)) || fail "exit status $status, expected 1 (above 128: killed by signal $((status - 128)))"
grep -q 'X11 connection broke' "$output/proclist.log" ||
  fail "the program did not say that its display connection broke"
echo "ok: the program exited with 1 when its display went away"
