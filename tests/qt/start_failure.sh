#!/usr/bin/env bash
# Runs the start-up failure program with one failure and checks that the
# failure is reported and the program exits with code 1: no abort, no crash.
#
#   tests/qt/start_failure.sh PROGRAM FAILURE EXPECTED_OUTPUT_LINE
set -euo pipefail

program=$1
failure=$2
expected=$3

# A runtime folder of its own: Qt warns on the standard error without one.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
status=0
output=$(XDG_RUNTIME_DIR="$runtime" PROCLIST_START_FAILURE="$failure" QT_QPA_PLATFORM=offscreen timeout 60 "$program" \
  </dev/null 2>&1) || status=$?
printf '%s\n' "$output"
if ((status != 1)); then
  echo "FAILED: exit status $status, expected 1" >&2
  exit 1
fi
if ! grep -qxF -- "$expected" <<<"$output"; then
  echo "FAILED: no line '$expected' in the output" >&2
  exit 1
fi
if (($(wc -l <<<"$output") != 1)); then
  echo "FAILED: more than the one line of the report" >&2
  exit 1
fi
echo "ok: reported, exit status 1"
