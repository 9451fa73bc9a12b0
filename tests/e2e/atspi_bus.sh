# The accessibility bus a test reads the program through (atspi_probe.py):
# a session bus of the test's own, on which the accessibility bus is
# started, and a runtime folder of its own, where that bus puts its socket
# (else it is one per user, and tests running side by side would take each
# other's). Source it first thing, with the script and its arguments:
#
#   source "$(dirname "$0")/atspi_bus.sh" "$0" "$@"
#
# It runs the script again inside that session and exits with its code; in
# there it sets atspi_probe to the command that runs the probe.
if [[ -z "${PROCLIST_ATSPI_RUNTIME:-}" ]]; then
  PROCLIST_ATSPI_RUNTIME=$(mktemp -d)
  chmod 700 "$PROCLIST_ATSPI_RUNTIME"
  export PROCLIST_ATSPI_RUNTIME XDG_RUNTIME_DIR=$PROCLIST_ATSPI_RUNTIME
  atspi_status=0
  dbus-run-session -- bash "$@" || atspi_status=$?
  rm -rf "$PROCLIST_ATSPI_RUNTIME"
  exit "$atspi_status"
fi
# Debian's python3, which has the AT-SPI bindings (whatever python3 the
# PATH finds first).
atspi_probe=(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_probe.py")
