# shellcheck shell=sh
# What the scripts that read a built proclist.exe back share
# (windows_pe_flags.sh, windows_resources.sh): a scratch folder, $work, that
# goes on every way out; failed checks counted, so that one run names every
# one of them; and the check of the import table. Plain sh, sourced after
# `set -eu`.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fail MESSAGE...: one check failed; the script goes on with the next.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# end_of_checks: the script fails if any check did.
end_of_checks() {
  [ "$failures" -eq 0 ] || exit 1
}

# imports_only_system_dlls HEADERS: the import table in HEADERS (the output
# of `objdump -p`) names only the system's DLLs, no DLL of the compiler's
# run time; their names, in lower case and sorted, go to $work/imports.
imports_only_system_dlls() {
  awk '/DLL Name:/ {print tolower($3)}' "$1" | sort >"$work/imports"
  [ -s "$work/imports" ] || fail "no import table"
  if grep -vxE 'kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|msvcrt.dll|advapi32.dll' \
    "$work/imports" >&2; then
    fail "imports a DLL that is not the system's"
  fi
}
