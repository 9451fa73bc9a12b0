#!/bin/sh
# The session the Windows tests run in: an Xvfb display with openbox as its
# window manager (scripts/xsession.sh), and one Wine server (with Wine's
# services) started on that display, its output going to a log so that no
# test's output pipe is held open by a Wine service.
#
#   session.sh start WINE_RUN PREFIX     (CTest fixture setup)
#   session.sh stop PREFIX               (CTest fixture cleanup)
#
# The display is recorded in PREFIX.session/, where wine-run.sh finds it.
set -eu

xsession_name=session
# Started by one command and ended by another: the servers must outlive the
# process group of the command that starts them.
xsession_detach=1
. "$(dirname "$0")/../../scripts/xsession.sh"

stop() {
  prefix=$1
  session="$prefix.session"
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  xsession_stop_display "$session"
  rm -f "$session/display"
}

start() {
  wineRun=$1
  prefix=$2
  session="$prefix.session"
  stop "$prefix"
  mkdir -p "$session"
  xsession_start_display "$session" 1280x1024 || exit 1

  # From here on wine-run.sh uses this display; a Wine server left over
  # from the test discovery (started without it) was ended by stop above.
  echo "$xsession_display" >"$session/display"
  "$wineRun" "$prefix" wineboot </dev/null >>"$prefix.log" 2>&1
  echo "test session on display $xsession_display"
}

command=$1
shift
case "$command" in
  start) start "$@" ;;
  stop) stop "$@" ;;
  *) echo "usage: session.sh start WINE_RUN PREFIX | stop PREFIX" >&2; exit 2 ;;
esac
