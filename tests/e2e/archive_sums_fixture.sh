#!/usr/bin/env bash
# The Windows archive's sums, on an archive made as scripts/release makes it
# (packaging/zip_archive.py, SHA256SUMS.txt written by sha256sum) but of two
# small stand-in programs, so that the check runs without a release build:
# tests/e2e/archive_sums.sh.
#
#   tests/e2e/archive_sums_fixture.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/in/win32" "$work/in/win64" "$work/out"
printf 'MZ 32-bit stand-in\n' >"$work/in/win32/proclist.exe"
printf 'MZ 64-bit stand-in\n' >"$work/in/win64/proclist.exe"
(cd "$work/in" && sha256sum win32/proclist.exe win64/proclist.exe >SHA256SUMS.txt)
zip=$work/out/proclist-0-win32.zip
python3 "$source/packaging/zip_archive.py" "$zip" 0 \
  "win32/proclist.exe=$work/in/win32/proclist.exe" "win64/proclist.exe=$work/in/win64/proclist.exe" \
  "SHA256SUMS.txt=$work/in/SHA256SUMS.txt" "README.txt=$source/packaging/windows/README.txt"
(cd "$work/out" && sha256sum "$(basename "$zip")" >"$(basename "$zip").sha256")
bash "$source/tests/e2e/archive_sums.sh" "$work/check" "$zip" "$zip.sha256"
