// A process's better name than the kernel's short one, from its `cmdline`
// and its `exe` link: what a /proc scan asks for a short name the kernel
// cut at 15 bytes or left empty.
//
// Only the process's own files under the /proc root are read, each once,
// by a bounded read: nothing the process names (its link's text is a path
// it shapes) is ever looked up. Any failure only costs the better name.
// The reads can wait for the process (a `cmdline` read waits while its
// memory map is locked), so a scan runs them on its completion threads
// (see NameCompletions), each with a reader of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/proc_files.h"

namespace proclist {

// The name of a process whose short name is empty and whose program cannot
// be found: only the idle record has no name.
inline constexpr std::string_view kUnreadableName = "\xEF\xBF\xBD";  // U+FFFD

// What the kernel left of a name.
enum class ShortNameKind : std::uint8_t {
  kCut,    // 15 bytes: the kernel keeps no more
  kEmpty,  // set so by the process
};

class NameReader {
 public:
  explicit NameReader(const ProcFiles& files) : files_(&files) {}

  // The name of process `processId` under the open /proc root `root`, UTF-8,
  // valid until the next call. For a cut short name: the base name of
  // argv[0], else of the `exe` link's target, whichever begins with the
  // short name; else the short name. For an empty one: the base name of the
  // `exe` link's target, else of argv[0]; else the replacement character,
  // so that only the idle record is ever nameless. `knownExeName`, when
  // given, is what an earlier completion of this same process took from its
  // `exe` link ("" when it had none): it stands for the link, unread.
  std::string_view Complete(int root, std::uint32_t processId, ShortNameKind kind,
                            std::string_view shortName,
                            std::optional<std::string_view> knownExeName = std::nullopt);

  // The base name the last Complete read from the `exe` link ("" when the
  // link could not be read), valid until the next call; nothing when it
  // did not read the link (argv[0] was enough, or the name was known).
  std::optional<std::string_view> ExeNameRead() const { return exeNameRead_; }

 private:
  // argv[0], as read into nameScratch_; empty when there is none or it
  // cannot be read.
  std::string_view ReadArgv0(int root, std::uint32_t processId);
  // The base name of the `exe` link's target: the known one, else as read
  // into linkScratch_ (and kept in exeNameRead_); empty when the link
  // cannot be read.
  std::string_view ExeBaseName(int root, std::uint32_t processId);
  std::string_view ReadExeBaseName(int root, std::uint32_t processId);
  // Whether the file the process runs is still in a directory, so that a
  // name ending in " (deleted)" is the file's own, not the kernel's mark of
  // a removed binary.
  bool RunningFileHasName(int root, std::uint32_t processId);

  const ProcFiles* files_;
  std::string nameScratch_;
  std::string linkScratch_;
  std::optional<std::string_view> knownExeName_;  // of the current call
  std::optional<std::string_view> exeNameRead_;
};

}  // namespace proclist
