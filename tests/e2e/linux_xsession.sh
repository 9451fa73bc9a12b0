# A throw-away X session for the Linux program: Xvfb with openbox, and the
# steps that find, photograph and close the program's window in it.
#
# Source this file, call xsession_start, and have the caller's EXIT trap
# call xsession_stop. Every wait is bounded; on failure a function prints
# why and returns non-zero.

xsession_pids=()
xsession_dir=""

xsession_log() { echo "${xsession_name:-xsession}: $*" >&2; }

# xsession_wait SECONDS COMMAND...: runs COMMAND until it succeeds or the
# time is up.
xsession_wait() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

xsession_require_tools() {
  local tool missing=()
  for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import convert; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if ((${#missing[@]} > 0)); then
    xsession_log "missing ${missing[*]} (scripts/install-deps linux installs them)"
    return 1
  fi
}

# xsession_start [WIDTHxHEIGHT]: starts Xvfb on a free display and openbox
# on it, and exports DISPLAY.
xsession_start() {
  local screen=${1:-1280x800}
  xsession_require_tools || return 1
  xsession_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset \
    3>"$xsession_dir/display" >"$xsession_dir/xvfb.log" 2>&1 &
  xsession_pids+=($!)
  if ! xsession_wait 15 test -s "$xsession_dir/display"; then
    xsession_log "Xvfb did not start"
    cat "$xsession_dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$xsession_dir/display")"
  unset WAYLAND_DISPLAY
  if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="$xsession_dir/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
  fi
  openbox --sm-disable >"$xsession_dir/openbox.log" 2>&1 &
  xsession_pids+=($!)
  if ! xsession_wait 15 wmctrl -m >/dev/null 2>&1; then
    xsession_log "openbox did not start"
    cat "$xsession_dir/openbox.log" >&2
    return 1
  fi
}

xsession_stop() {
  local i
  for ((i = ${#xsession_pids[@]} - 1; i >= 0; i--)); do
    kill "${xsession_pids[i]}" 2>/dev/null || true
  done
  for ((i = ${#xsession_pids[@]} - 1; i >= 0; i--)); do
    wait "${xsession_pids[i]}" 2>/dev/null || true
  done
  xsession_pids=()
  [[ -n "$xsession_dir" ]] && rm -rf "$xsession_dir"
  xsession_dir=""
}

# xsession_running PID: the process has not ended (an ended child that has
# not been waited for yet still answers kill -0, so look at its state).
xsession_running() {
  local state
  state=$(sed -n 's/^.*) \([A-Z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n "$state" && "$state" != Z && "$state" != X ]]
}

xsession_is_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# xsession_find_window TITLE PID SECONDS: prints the id of the mapped window
# whose title is exactly TITLE, waiting while the process PID runs.
xsession_find_window() {
  local title=$1 pid=$2 deadline=$((SECONDS + $3)) id
  while ((SECONDS < deadline)); do
    if ! xsession_running "$pid"; then
      xsession_log "the program ended before its window appeared"
      return 1
    fi
    id=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1 || true)
    if [[ -n "$id" ]] && xsession_is_viewable "$id"; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  xsession_log "no window named '$title' within $3 s"
  return 1
}

# xsession_window_value ID FIELD: one field of xwininfo, e.g. "Width".
xsession_window_value() {
  xwininfo -id "$1" | sed -n "s/^ *$2: *\\(-\\?[0-9]*\\).*/\\1/p" | head -n1
}

# xsession_frame_extents ID: prints the frame's left, right, top and bottom
# widths, once the window manager has framed the window.
xsession_frame_extents() {
  local id=$1 extents=""
  xsession_wait 10 bash -c "xprop -id $id _NET_FRAME_EXTENTS | grep -q '='" || {
    xsession_log "the window manager did not frame window $id"
    return 1
  }
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
  echo "$extents"
}

# xsession_frame_geometry ID: prints the framed window's WxH+X+Y.
xsession_frame_geometry() {
  local id=$1 left right top bottom
  read -r left right top bottom < <(xsession_frame_extents "$id") || return 1
  local x y width height
  x=$(xsession_window_value "$id" "Absolute upper-left X")
  y=$(xsession_window_value "$id" "Absolute upper-left Y")
  width=$(xsession_window_value "$id" Width)
  height=$(xsession_window_value "$id" Height)
  echo "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))"
}

# xsession_screenshot FILE [GEOMETRY]: saves the screen (or the part
# WxH+X+Y of it) once two shots in a row are the same, so the window has
# finished painting.
xsession_screenshot() {
  local file=$1 crop=${2:-} previous="" current tries=0
  while ((tries < 50)); do
    import -window root "$xsession_dir/shot.png" || return 1
    current=$(md5sum <"$xsession_dir/shot.png")
    [[ "$current" == "$previous" ]] && break
    previous=$current
    tries=$((tries + 1))
    sleep 0.2
  done
  mkdir -p "$(dirname "$file")"
  if [[ -n "$crop" ]]; then
    convert "$xsession_dir/shot.png" -crop "$crop" +repage "$file"
  else
    cp "$xsession_dir/shot.png" "$file"
  fi
}

xsession_ended() { ! xsession_running "$1"; }

# xsession_close_window TITLE PID SECONDS: asks the window manager to close
# the window and waits for the process to end (the caller then collects its
# exit code with wait).
xsession_close_window() {
  local title=$1 pid=$2
  if ! wmctrl -F -c "$title"; then
    xsession_log "wmctrl could not close '$title'"
    return 1
  fi
  if ! xsession_wait "$3" xsession_ended "$pid"; then
    xsession_log "the program was still running $3 s after its window was closed"
    return 1
  fi
}
