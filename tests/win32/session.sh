#!/bin/sh
# The session the Windows tests run in: an Xvfb display with openbox as its
# window manager, and one Wine server (with Wine's services) started on that
# display, its output going to a log so that no test's output pipe is held
# open by a Wine service.
#
#   session.sh start WINE_RUN PREFIX     (CTest fixture setup)
#   session.sh stop PREFIX               (CTest fixture cleanup)
#
# The display is recorded in PREFIX.session/, where wine-run.sh finds it.
set -eu

# Whether the process in pid file $1 runs (a zombie does not).
alive() {
  [ -r "$1" ] || return 1
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$(cat "$1")/stat" 2>/dev/null) || return 1
  case "$state" in "" | Z) return 1 ;; esac
}

stop() {
  prefix=$1
  session="$prefix.session"
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  for name in openbox xvfb; do
    if alive "$session/$name.pid"; then kill "$(cat "$session/$name.pid")" 2>/dev/null || true; fi
    rm -f "$session/$name.pid"
  done
  rm -f "$session/display"
}

start() {
  wineRun=$1
  prefix=$2
  session="$prefix.session"
  stop "$prefix"
  mkdir -p "$session"

  # Xvfb picks a free display itself and writes its number once it listens.
  : >"$session/display-number"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$session/display-number" </dev/null >"$session/xvfb.log" 2>&1 &
  echo $! >"$session/xvfb.pid"
  tries=0
  until [ -s "$session/display-number" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! alive "$session/xvfb.pid"; then
      echo "Xvfb did not start:" >&2
      cat "$session/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  display=":$(tr -d '[:space:]' <"$session/display-number")"

  DISPLAY=$display setsid openbox --sm-disable </dev/null >"$session/openbox.log" 2>&1 &
  echo $! >"$session/openbox.pid"
  tries=0
  until DISPLAY=$display wmctrl -m >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
      echo "openbox did not start:" >&2
      cat "$session/openbox.log" >&2
      exit 1
    fi
    sleep 0.1
  done

  # From here on wine-run.sh uses this display; a Wine server left over
  # from the test discovery (started without it) was ended by stop above.
  echo "$display" >"$session/display"
  "$wineRun" "$prefix" wineboot </dev/null >>"$prefix.log" 2>&1
  echo "test session on display $display"
}

command=$1
shift
case "$command" in
  start) start "$@" ;;
  stop) stop "$@" ;;
  *) echo "usage: session.sh start WINE_RUN PREFIX | stop PREFIX" >&2; exit 2 ;;
esac
