#!/bin/sh
# The resources of the built proclist.exe, read back with icoutils and
# compared with res/: the form description, the manifest, the version record
# and the icon group; and the executable is a GUI program of the build's
# pointer width (PE32 or PE32+) that imports only system DLLs.
#
#   windows_resources.sh PROCLIST_EXE RES_DIR OBJDUMP POINTER_BITS
set -eu

exe=$1
res=$2
objdump=$3
bits=$4
# shellcheck source=pe_checks.sh
. "$(dirname "$0")/pe_checks.sh"

# Exactly these resources: five icon images, the form, the icon group, the
# version record and the manifest.
wrestool -l "$exe" | sed 's/ \[.*//' >"$work/list"
cat >"$work/expected-list" <<'LIST'
--type=3 --name=1 --language=1033
--type=3 --name=2 --language=1033
--type=3 --name=3 --language=1033
--type=3 --name=4 --language=1033
--type=3 --name=5 --language=1033
--type=10 --name='TFORM1' --language=1033
--type=14 --name='MAINICON' --language=1033
--type=16 --name=1 --language=1033
--type=24 --name=1 --language=1033
LIST
diff "$work/expected-list" "$work/list" >&2 || fail "resource list"

wrestool -x --raw -t10 -n TFORM1 "$exe" >"$work/TFORM1"
cmp "$work/TFORM1" "$res/TFORM1.form" || fail "TFORM1 differs from res/TFORM1.form"

wrestool -x --raw -t24 -n1 "$exe" >"$work/manifest"
cmp "$work/manifest" "$res/proclist.manifest" || fail "manifest differs from res/proclist.manifest"
grep -q 'name="Microsoft.Windows.Common-Controls"' "$work/manifest" || fail "no common controls"
grep -q 'version="6.0.0.0"' "$work/manifest" || fail "common controls not 6.0.0.0"
grep -q 'publicKeyToken="6595b64144ccf1df"' "$work/manifest" || fail "public-key token"
grep -q 'level="asInvoker" uiAccess="false"' "$work/manifest" || fail "execution level"
if grep -qiE 'dpiAware|dpiAwareness|supportedOS' "$work/manifest"; then
  fail "the manifest says more than it should"
fi

# The version record: its strings, in order, and nothing else ...
wrestool -x --raw -t16 -n1 "$exe" >"$work/version"
strings -el "$work/version" >"$work/version-strings"
cat >"$work/expected-version-strings" <<'STRINGS'
VS_VERSION_INFO
StringFileInfo
040904E4
FileVersion
1.0.0.0
ProductVersion
1.0.0.0
VarFileInfo
Translation
STRINGS
diff "$work/expected-version-strings" "$work/version-strings" >&2 || fail "version strings"
od -An -v -tx1 "$work/version" | tr -d ' \n' >"$work/version-hex"
# ... the fixed part: signature, structure version, file and product
# version 1.0.0.0 ...
grep -q 'bd04effe000001000000010000000000000001000000000' "$work/version-hex" ||
  fail "fixed file and product versions are not 1.0.0.0"
# ... and the translation 0x0409, code page 1252 (0x04E4), its last bytes.
case "$(cat "$work/version-hex")" in
  *0904e404) ;;
  *) fail "translation is not 0409, 1252" ;;
esac

wrestool -x -t14 -n MAINICON "$exe" >"$work/MAINICON.ico"
icotool -l "$work/MAINICON.ico" | sed 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/' \
  >"$work/icon-sizes"
printf '16x16\n24x24\n32x32\n48x48\n256x256\n' >"$work/expected-icon-sizes"
diff "$work/expected-icon-sizes" "$work/icon-sizes" >&2 || fail "MAINICON images"

# Self-contained: no DLL of the compiler's run time, only the system's.
"$objdump" -p "$exe" >"$work/headers"
imports_only_system_dlls "$work/headers"
grep -q 'Subsystem.*(Windows GUI)' "$work/headers" || fail "not a GUI program"

case "$bits" in
  32) format=pei-i386 ;;
  64) format=pei-x86-64 ;;
  *) echo "POINTER_BITS is 32 or 64, not $bits" >&2; exit 2 ;;
esac
"$objdump" -f "$exe" | grep -q "file format $format\$" || fail "not a $bits-bit executable ($format)"

end_of_checks
echo "resources match"
