#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on its members' contents.

    zip_archive.py OUTPUT EPOCH MEMBER=SOURCE...

Members go in in the order given, every one stamped with EPOCH (seconds
since 1970, UTC; scripts/release passes SOURCE_DATE_EPOCH), with fixed
permissions and no extra fields. A member whose name ends in .txt is a text
for Windows users: UTF-8 with a byte-order mark and CRLF line ends, so that
every Notepad shows it right. The list of sums (SHA256SUMS.txt) is the
exception: it goes in byte for byte, as sha256sum wrote it, because
`sha256sum -c` skips a line that starts with a byte-order mark (and still
passes on the lines left). A name may carry folders ("win64/proclist.exe").
"""

import sys
import time
import zipfile

# The earliest time a zip entry can hold.
_ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)

# Texts that tools read, not people: kept as they are.
_VERBATIM_TEXTS = {"SHA256SUMS.txt"}


def _entry_time(epoch):
    stamp = time.gmtime(epoch)[:6]
    return max(stamp, _ZIP_EPOCH)


def _contents(member, source):
    with open(source, "rb") as file:
        data = file.read()
    if member.endswith(".txt") and member.rsplit("/", 1)[-1] not in _VERBATIM_TEXTS:
        text = data.decode("utf-8").removeprefix("\ufeff")
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
        data = ("\ufeff" + text).encode("utf-8")
    return data


def main(arguments):
    if len(arguments) < 3:
        sys.exit(__doc__.strip())
    output, epoch, pairs = arguments[0], int(arguments[1]), arguments[2:]
    date_time = _entry_time(epoch)
    seen = set()
    with zipfile.ZipFile(output, "w") as archive:
        for pair in pairs:
            member, separator, source = pair.partition("=")
            if not separator or not member or not source:
                sys.exit(f"zip_archive: '{pair}' is not MEMBER=SOURCE")
            if member in seen:
                sys.exit(f"zip_archive: '{member}' is given twice")
            seen.add(member)
            info = zipfile.ZipInfo(member, date_time)
            info.create_system = 3  # Unix, so the permissions below are read
            mode = 0o755 if member.endswith(".exe") else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, _contents(member, source), compresslevel=9)


if __name__ == "__main__":
    main(sys.argv[1:])
