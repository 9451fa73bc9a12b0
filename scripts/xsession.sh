# shellcheck shell=sh
# A virtual X display with a window manager: Xvfb on a free display and
# openbox on it. What the Linux program's throw-away sessions
# (linux_xsession.sh: scripts/run and the end-to-end tests) and the Windows
# tests' session (tests/win32/session.sh) share; plain sh, so that sh and
# bash scripts alike can source it.
#
# The session lives in a folder of the caller's: xvfb.pid and openbox.pid,
# their logs, and display-number. Every wait is bounded; on failure a
# function prints why (through xsession_log) and returns non-zero.
#
# A caller that sets xsession_detach=1 starts the servers in sessions of
# their own (setsid), so that they outlive the caller's process group: for a
# display started by one command and ended by another.

xsession_log() { echo "${xsession_name:-xsession}: $*" >&2; }

# xsession_wait SECONDS COMMAND...: runs COMMAND until it succeeds or the
# time is up.
xsession_wait() {
  xsession_deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$xsession_deadline" ] || return 1
    sleep 0.1
  done
}

# xsession_running PID: the process has not ended (an ended child that has
# not been waited for yet still answers kill -0, so look at its state).
xsession_running() {
  xsession_state=$(sed -n 's/^.*) \([A-Z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$xsession_state" ] && [ "$xsession_state" != Z ] && [ "$xsession_state" != X ]
}

# xsession_pid_running PIDFILE: the process named in the file has not ended.
xsession_pid_running() {
  [ -s "$1" ] && xsession_running "$(cat "$1")"
}

# xsession_spawn DIR NAME COMMAND...: starts COMMAND in the background with
# no input, its output in DIR/NAME.log and its process id in DIR/NAME.pid.
# Redirections given with the call (a descriptor to inherit) reach COMMAND.
xsession_spawn() {
  xsession_spawn_dir=$1 xsession_spawn_name=$2
  shift 2
  if [ "${xsession_detach:-0}" = 1 ]; then
    setsid "$@" </dev/null >"$xsession_spawn_dir/$xsession_spawn_name.log" 2>&1 &
  else
    "$@" </dev/null >"$xsession_spawn_dir/$xsession_spawn_name.log" 2>&1 &
  fi
  echo $! >"$xsession_spawn_dir/$xsession_spawn_name.pid"
}

# xsession_display_up DIR: Xvfb has written its display number, or has ended
# (a failed start stops the wait at once).
xsession_display_up() {
  [ -s "$1/display-number" ] || ! xsession_pid_running "$1/xvfb.pid"
}

# xsession_start_display DIR WIDTHxHEIGHT: starts Xvfb on a free display of
# that size, then openbox on it, and sets xsession_display (":N"). DIR must
# exist.
xsession_start_display() {
  # Xvfb picks a free display itself and writes its number once it listens.
  : >"$1/display-number"
  xsession_spawn "$1" xvfb Xvfb -displayfd 3 -screen 0 "${2}x24" -nolisten tcp -noreset \
    3>"$1/display-number"
  if ! xsession_wait 15 xsession_display_up "$1" || [ ! -s "$1/display-number" ]; then
    xsession_log "Xvfb did not start"
    cat "$1/xvfb.log" >&2
    return 1
  fi
  xsession_display=":$(tr -d '[:space:]' <"$1/display-number")"
  xsession_spawn "$1" openbox env DISPLAY="$xsession_display" openbox --sm-disable
  if ! xsession_wait 15 env DISPLAY="$xsession_display" wmctrl -m >/dev/null 2>&1; then
    xsession_log "openbox did not start"
    cat "$1/openbox.log" >&2
    return 1
  fi
}

# xsession_stop_display DIR: ends openbox, then Xvfb, and forgets them. Each
# is waited for where it is the caller's own child.
xsession_stop_display() {
  for xsession_server in openbox xvfb; do
    if xsession_pid_running "$1/$xsession_server.pid"; then
      xsession_pid=$(cat "$1/$xsession_server.pid")
      kill "$xsession_pid" 2>/dev/null || true
      wait "$xsession_pid" 2>/dev/null || true
    fi
    rm -f "$1/$xsession_server.pid"
  done
}
