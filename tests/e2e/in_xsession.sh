#!/usr/bin/env bash
# Runs a program in a throw-away X session (Xvfb with openbox, as
# scripts/linux_xsession.sh starts it), on Qt's X platform, and exits with
# its exit code: for in-process tests whose windows must be real X windows, so that
# what they capture is what the X server holds.
#
#   tests/e2e/in_xsession.sh PROGRAM [ARGUMENT...]
set -euo pipefail

xsession_name=in-xsession
source "$(dirname "$0")/../../scripts/linux_xsession.sh"
trap xsession_stop EXIT

xsession_start 1280x800 || exit 1
status=0
QT_QPA_PLATFORM=xcb "$@" </dev/null || status=$?
exit "$status"
