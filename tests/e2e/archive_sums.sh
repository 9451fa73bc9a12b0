#!/usr/bin/env bash
# The sums a user checks a release with: the Windows archive's own
# SHA256SUMS.txt, unpacked, and the .sha256 files published beside the
# artefacts. `sha256sum -c --strict` must pass on each as it is, and must
# fail once one byte of a file it covers is changed: every program in the
# archive, every artefact beside its .sha256.
#
#   tests/e2e/archive_sums.sh WORK_DIR ZIP [ARTEFACT.sha256...]
set -euo pipefail

work=$1
zip=$2
shift 2

fail() {
  echo "sums: FAILED: $*" >&2
  exit 1
}

# flip_byte FILE: changes the byte in the middle of FILE.
flip_byte() {
  python3 - "$1" <<'EOF'
import sys
with open(sys.argv[1], "r+b") as file:
    data = bytearray(file.read())
    data[len(data) // 2] ^= 0x01
    file.seek(0)
    file.write(data)
EOF
}

# check_sums DIR LIST [FILE]: sha256sum -c --strict LIST in DIR passes; with
# a byte of FILE changed (a copy of DIR), it fails and names FILE.
check_sums() {
  local dir=$1 list=$2 file=${3:-} log=$work/check.log
  (cd "$dir" && sha256sum -c --strict "$list") >"$log" 2>&1 || {
    cat "$log" >&2
    fail "sha256sum -c --strict $list in $dir"
  }
  [[ -n "$file" ]] || return 0
  local copy=$work/tampered
  rm -rf "$copy"
  cp -a "$dir" "$copy"
  flip_byte "$copy/$file"
  if (cd "$copy" && sha256sum -c --strict "$list") >"$log" 2>&1; then
    cat "$log" >&2
    fail "sha256sum -c --strict $list passes with a byte of $file changed"
  fi
  grep -qF "$file: FAILED" "$log" || {
    cat "$log" >&2
    fail "with a byte of $file changed, sha256sum -c does not name it"
  }
  rm -rf "$copy"
}

rm -rf "$work"
mkdir -p "$work/unpacked"
python3 -m zipfile -e "$zip" "$work/unpacked"
list=$work/unpacked/SHA256SUMS.txt
[[ -f "$list" ]] || fail "$(basename "$zip") holds no SHA256SUMS.txt"

# Every program in the archive is in the list, and the list names nothing
# else: one line per program, as sha256sum writes it.
programs=$(cd "$work/unpacked" && find . -name '*.exe' | sed 's|^\./||' | sort)
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$list" | sort)
[[ -n "$programs" ]] || fail "$(basename "$zip") holds no program"
[[ "$programs" == "$listed" ]] ||
  fail "SHA256SUMS.txt lists '$(echo $listed)', the archive holds '$(echo $programs)'"

for program in $programs; do
  check_sums "$work/unpacked" SHA256SUMS.txt "$program"
  echo "sums: ok: SHA256SUMS.txt passes, and fails with a byte of $program changed"
done

for sums in "$@"; do
  dir=$(dirname "$sums")
  artefact=$(sed 's/^[0-9a-f]\{64\}  //' "$sums")
  [[ "$(wc -l <"$sums")" == 1 && -f "$dir/$artefact" ]] ||
    fail "$(basename "$sums") is not one line for a file beside it"
  mkdir -p "$work/beside"
  cp "$sums" "$dir/$artefact" "$work/beside/"
  check_sums "$work/beside" "$(basename "$sums")" "$artefact"
  rm -rf "$work/beside"
  echo "sums: ok: $(basename "$sums") passes, and fails with a byte of $artefact changed"
done
