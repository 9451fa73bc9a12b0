#!/bin/sh
# Runs a Windows program under Wine, in a Wine prefix of the build's own:
#
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]
#
# The emulator of the cross build: CTest and the test discovery start every
# test program through it. On first use it creates the prefix (once, under a
# lock, as several tests start at the same time) with winedbg's crash dialog
# turned off, so a crashing test ends at once instead of waiting for a click.
#
# It also keeps one Wine session alive with its output going to a log file:
# the first Wine process of a session hands its standard error to Wine's
# services, and whoever reads that pipe (CTest, the test discovery) would
# otherwise wait until those services end.
#
# The prefix is a 32-bit one (win32) unless the build wrote another
# architecture into PREFIX.arch (win64 for the 64-bit build); a prefix made
# for another architecture is made anew.
#
# While the test session of tests/win32 runs (an Xvfb server recorded next
# to the prefix), programs are shown on its display, and only there.
set -eu

prefix=$1
shift

arch=win32
if [ -r "$prefix.arch" ]; then arch=$(tr -d '[:space:]' <"$prefix.arch"); fi

# Debian's `wine` is the 32-bit loader whenever wine32 is installed: it
# starts a 64-bit program through start.exe, which would then stay as its
# parent, one more process in every list. The 64-bit prefix's programs are
# started by the 64-bit loader itself (on PATH upstream, beside the 32-bit
# one on Debian).
wine=wine
if [ "$arch" = win64 ]; then
  if command -v wine64 >/dev/null 2>&1; then
    wine=wine64
  elif [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64
  fi
fi

export WINEPREFIX="$prefix"
export WINEARCH="$arch"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

session="$prefix.session"
# The server's state letter from /proc (a zombie is no server).
xvfbState=""
if [ -r "$session/display" ] && [ -r "$session/xvfb.pid" ]; then
  xvfbState=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$(cat "$session/xvfb.pid")/stat" 2>/dev/null) ||
    xvfbState=""
fi
case "$xvfbState" in
  "" | Z) unset DISPLAY ;;
  *)
    DISPLAY=$(cat "$session/display")
    export DISPLAY
    ;;
esac

mkdir -p "$(dirname "$prefix")"
log="$prefix.log"
# The lock is held on descriptor 9; nothing started under it may inherit it,
# or a Wine service living on would keep every later caller waiting.
exec 9>"$prefix.lock"
flock 9
if [ "$(cat "$prefix/.proclist-ready" 2>/dev/null)" != "$arch" ]; then
  rm -rf "$prefix"
  "$wine" wineboot -i </dev/null >>"$log" 2>&1 9>&-
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >>"$log" 2>&1 9>&-
  wineserver -w 9>&-
  echo "$arch" >"$prefix/.proclist-ready"
fi
# Status 0: a new server was started (it stays 60 s after its last client);
# 2: one is running already.
if wineserver -p60 </dev/null >>"$log" 2>&1 9>&-; then
  "$wine" wineboot </dev/null >>"$log" 2>&1 9>&-
fi
exec 9>&-

exec "$wine" "$@"
