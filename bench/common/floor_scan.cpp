/*
 * Lists the root with getdents64 and, for each entry named like a PID, opens, reads and closes the
 * given files relative to the root's descriptor. A process counts only if each file gave at least
 * one byte. The first that fails ends its turn, as when the process exits before it is reached.
 */
#include "common/floor_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace proclist::bench {

std::size_t FloorScan(std::span<const std::string_view> files, const char* procRoot) {
  const int root = ::open(procRoot, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return 0;
  // Aligned for the 64-bit fields of the records; static keeps 32 KiB off the stack, but calls
  // then share it.
  alignas(8) static std::array<char, std::size_t{32} * 1024> entries;
  std::array<char, 4096> contents;
  std::size_t processes = 0;
  while (true) {
    const ssize_t got = ::getdents64(root, entries.data(), entries.size());
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      unsigned short entryLength;
      std::memcpy(&entryLength, entries.data() + at + offsetof(dirent64, d_reclen),
                  sizeof entryLength);
      const char* name = entries.data() + at + offsetof(dirent64, d_name);
      // Advanced before the filter below, whose continue would otherwise meet the same record
      // again.
      at += entryLength;
      if (name[0] < '1' || name[0] > '9') continue;
      char path[32];
      const std::size_t nameLength = std::strlen(name);
      std::memcpy(path, name, nameLength);
      bool readAll = true;
      for (const std::string_view file : files) {
        // Overwrites the last file's suffix: "1234/stat" becomes "1234/statm".
        std::memcpy(path + nameLength, file.data(), file.size());
        path[nameLength + file.size()] = '\0';
        const int descriptor = ::openat(root, path, O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
          readAll = false;
          break;
        }
        readAll = ::read(descriptor, contents.data(), contents.size()) > 0;
        ::close(descriptor);
        if (!readAll) break;
      }
      if (readAll) ++processes;
    }
  }
  ::close(root);
  return processes;
}

}  // namespace proclist::bench
