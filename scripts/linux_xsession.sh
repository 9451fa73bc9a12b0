# A throw-away X session for the Linux program: Xvfb with openbox (started
# as xsession.sh starts them), and the steps that find, photograph and close
# the program's window in it.
#
# Source this file, call xsession_start, and have the caller's EXIT trap
# call xsession_stop. Every wait is bounded; on failure a function prints
# why and returns non-zero.

source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

xsession_dir=""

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
  unset WAYLAND_DISPLAY
  if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="$xsession_dir/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
  fi
  xsession_start_display "$xsession_dir" "$screen" || return 1
  export DISPLAY=$xsession_display
}

xsession_stop() {
  [[ -n "$xsession_dir" ]] || return 0
  xsession_stop_display "$xsession_dir"
  rm -rf "$xsession_dir"
  xsession_dir=""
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
