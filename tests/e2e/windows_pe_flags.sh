#!/bin/sh
# The protections of the built proclist.exe, read back from its PE header:
# ASLR (DYNAMIC_BASE, and HIGH_ENTROPY_VA for a 64-bit program), DEP
# (NX_COMPAT) and the terminal-server-aware flag; the stack protector
# linked in; and still only the system's DLLs imported (the protector's
# libssp must not come in as a DLL).
#
#   windows_pe_flags.sh OBJDUMP PROCLIST_EXE
set -eu

objdump=$1
exe=$2
# shellcheck source=pe_checks.sh
. "$(dirname "$0")/pe_checks.sh"

"$objdump" -p "$exe" >"$work/headers"
characteristics=$(awk '$1 == "DllCharacteristics" {print $2; exit}' "$work/headers")
[ -n "$characteristics" ] || fail "no DllCharacteristics in the optional header"
characteristics=$((0x${characteristics:-0}))

# has_flag BIT NAME: the optional header's DllCharacteristics has BIT set.
has_flag() {
  if [ $((characteristics & $1)) -eq 0 ]; then
    fail "$2 is not set (DllCharacteristics $(printf '0x%04x' "$characteristics"))"
  fi
}
has_flag 0x0040 DYNAMIC_BASE
has_flag 0x0100 NX_COMPAT
has_flag 0x8000 TERMINAL_SERVER_AWARE
if grep -q 'file format pei-x86-64' "$work/headers"; then
  has_flag 0x0020 HIGH_ENTROPY_VA
fi

# The protector's failure handler is in the executable itself.
"$objdump" -t "$exe" | grep -q '__stack_chk_fail' || fail "no stack protector (__stack_chk_fail)"

imports_only_system_dlls "$work/headers"

end_of_checks
echo "PE flags: DYNAMIC_BASE NX_COMPAT TERMINAL_SERVER_AWARE, stack protector, system DLLs only:" \
  $(cat "$work/imports")
