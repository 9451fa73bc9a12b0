#!/usr/bin/env bash
# The Linux program through AT-SPI, as a screen reader meets it, under Xvfb
# with openbox: the window is a frame named "Form1" holding the list (its
# five column headers and its cells), the strip (a frame) with the label
# and the push button. Then the keys: with the focus on the button, Enter
# and the keypad's Enter each refresh the list, seen as a process started
# just before the key showing up in it, and the count label matching the
# rows.
#
#   tests/e2e/linux_atspi.sh PROGRAM OUTPUT_DIR
set -euo pipefail

source "$(dirname "$0")/atspi_bus.sh" "$0" "$@"

program=$1
output=$2
xsession_name=atspi
source "$(dirname "$0")/../../scripts/linux_xsession.sh"

pid=""
sleepers=()
cleanup() {
  if [[ -n "$pid" ]] && xsession_running "$pid"; then kill "$pid" 2>/dev/null || true; fi
  for sleeper in "${sleepers[@]}"; do kill "$sleeper" 2>/dev/null || true; done
  xsession_stop
}
trap cleanup EXIT

fail() {
  xsession_log "FAILED: $*"
  [[ -s "$output/proclist.log" ]] && sed 's/^/  program: /' "$output/proclist.log" >&2
  exit 1
}

mkdir -p "$output"
xsession_start 1280x800 || fail "no X session"
env -u QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$output/proclist.log" 2>&1 &
pid=$!
window=$(xsession_find_window Form1 "$pid" 30) || fail "no window"

"${atspi_probe[@]}" tree "$pid" >"$output/tree.txt" || fail "no accessible tree"
expected="0 application proclist
1 frame Form1
2 tree 
3 table column header イメージ名
3 table column header PID
3 table column header メモリ使用量
3 table column header スレッド
3 table column header CPU時間
3 table cell (cells)
2 frame 
3 label プロセス数 : N
3 push button 表示更新"
actual=$(sed 's/^\(3 label プロセス数 : \)[0-9]*$/\1N/' "$output/tree.txt")
[[ "$actual" == "$expected" ]] || {
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the accessible tree differs (expected left, seen right)"
}
echo "ok: roles and names through AT-SPI (the window a frame named Form1)"

# The focus starts on the list; Tab moves it to the button.
xdotool windowactivate --sync "$window" key --clearmodifiers Tab
for key in Return KP_Enter; do
  sleep 600 &
  sleeper=$!
  sleepers+=("$sleeper")
  "${atspi_probe[@]}" no-row "$pid" "$sleeper" || fail "the list shows process $sleeper before any refresh"
  xdotool windowactivate --sync "$window" key --clearmodifiers "$key"
  IFS=$'\t' read -r label rows < <("${atspi_probe[@]}" wait-row "$pid" "$sleeper" 15) ||
    fail "$key on the button did not refresh the list"
  [[ "$label" == "プロセス数 : $rows" ]] || fail "after $key the label reads '$label' over $rows rows"
  echo "ok: $key on the button refreshed the list ($label)"
done

xsession_close_window Form1 "$pid" 15 || fail "closing the window did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[[ "$status" == 0 ]] || fail "exit code $status"
echo "ok: exit code 0"
