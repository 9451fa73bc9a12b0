// The base names a /proc scan's name completions took from processes'
// `exe` links, kept from one scan to the next.
//
// Reading the link makes the kernel build the path of the running file,
// and that path is the process's to choose: the deeper the directory a
// program was run from, the longer a read takes, and a table of such
// programs read at every refresh ran the completions into their deadline
// (measured, see bench/README.md). The link names the file the process runs, so it is read once
// for each process, kept by PID, start time and short name (a later
// process given the same PID starts at another time; an exec sets a new
// short name), and dropped with the first scan that does not list the
// process, so the cache never holds more than the table. `cmdline` is
// still read at every refresh: a process may rewrite its argv.
//
// Used on the scan's thread, but for Find, which the scan's reader threads
// call while the scan reads (when nothing changes the cache).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace proclist {

class ExeNameCache {
 public:
  // The base name kept for the process ("" for a link that could not be
  // read), or nothing. Valid until the next EndScan.
  std::optional<std::string_view> Find(std::uint32_t processId, std::uint64_t startTime,
                                       std::string_view shortName) const;

  // Starts the cache the scan leaves: it holds what Keep is given, and
  // nothing else, once EndScan is called.
  void BeginScan();
  // Keeps a process's base name (which may be one Find gave) in the next
  // cache: in ascending PID order, each process once. A short name longer
  // than any the kernel writes (63 bytes) keeps nothing.
  void Keep(std::uint32_t processId, std::uint64_t startTime, std::string_view shortName,
            std::string_view exeName);
  // Replaces the cache with what this scan kept.
  void EndScan();

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint32_t processId = 0;
    std::uint8_t shortNameLength = 0;
    std::array<char, 63> shortName{};
    std::uint64_t startTime = 0;
    std::size_t nameStart = 0;  // into names_
    std::size_t nameLength = 0;
  };

  // Two of each: the one Find reads, and the one the scan fills, whose
  // storage is reused scan after scan.
  std::vector<Entry> entries_;
  std::string names_;
  std::vector<Entry> nextEntries_;
  std::string nextNames_;
};

}  // namespace proclist
