# What an installed proclist consists of, wherever it was installed to
# (`cmake --install`, or the Debian package unpacked): the program, its
# desktop entry and icons, its manual page, its AppStream entry and its
# licence, each valid for the tools that read it.
#
# Source this file and call layout_check PREFIX SOURCE_DIR; it prints the
# first thing missing or wrong and returns non-zero.

layout_fail() {
  echo "layout: FAILED: $*" >&2
  return 1
}

layout_check() {
  local prefix=$1 source=$2 size tool
  for tool in desktop-file-validate appstreamcli gzip; do
    command -v "$tool" >/dev/null ||
      layout_fail "$tool is missing (scripts/install-deps installs it)" || return 1
  done

  [[ -x "$prefix/bin/proclist" ]] || layout_fail "no bin/proclist" || return 1

  local desktop=$prefix/share/applications/proclist.desktop
  [[ -f "$desktop" ]] || layout_fail "no share/applications/proclist.desktop" || return 1
  for size in 16 24 32 48 256; do
    [[ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/proclist.png" ]] ||
      layout_fail "no ${size}x${size} icon" || return 1
  done
  [[ -f "$prefix/share/icons/hicolor/scalable/apps/proclist.svg" ]] ||
    layout_fail "no scalable icon" || return 1
  local exec_name icon_name
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  [[ "$exec_name" == proclist ]] || layout_fail "the entry runs '$exec_name'" || return 1
  [[ "$icon_name" == proclist ]] || layout_fail "the entry shows icon '$icon_name'" || return 1
  desktop-file-validate "$desktop" || layout_fail "desktop-file-validate rejects the entry" ||
    return 1

  local metainfo=$prefix/share/metainfo/org.example.proclist.metainfo.xml
  [[ -f "$metainfo" ]] || layout_fail "no share/metainfo/org.example.proclist.metainfo.xml" ||
    return 1
  local verdict
  verdict=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || {
    echo "$verdict" >&2
    layout_fail "appstreamcli rejects the AppStream entry"
    return 1
  }
  grep -q '<launchable type="desktop-id">proclist.desktop</launchable>' "$metainfo" ||
    layout_fail "the AppStream entry does not launch proclist.desktop" || return 1
  # No address on a name reserved for examples and tests (RFC 2606): a
  # software centre would show it, and it leads nowhere.
  local placeholder
  placeholder=$(grep -oE 'https?://([^/"<]*\.)?(example|invalid|localhost|test)(\.[a-z]+)?[/"<:]' "$metainfo" |
    head -n1 || true)
  [[ -z "$placeholder" ]] ||
    layout_fail "the AppStream entry names a placeholder address: $placeholder" || return 1

  gzip -t "$prefix/share/man/man1/proclist.1.gz" 2>/dev/null ||
    layout_fail "no gzipped manual page share/man/man1/proclist.1.gz" || return 1

  local doc=$prefix/share/doc/proclist
  cmp -s "$doc/LICENSE" "$source/LICENSE" || layout_fail "share/doc/proclist/LICENSE" || return 1
  head -n1 "$doc/copyright" 2>/dev/null |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    layout_fail "share/doc/proclist/copyright is not in the machine-readable format" || return 1
  gzip -t "$doc/changelog.gz" 2>/dev/null || layout_fail "no gzipped changelog" || return 1
}
