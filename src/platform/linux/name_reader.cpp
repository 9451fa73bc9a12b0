#include "platform/linux/name_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/linux/proc_fields.h"

namespace proclist {
namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

// argv[0] or a link target longer than this is not used as a name. It also
// bounds every name to 4096 UTF-16 code units, so its byte length always
// fits the record's 16-bit counted string.
constexpr std::size_t kNameSourceCapacity = 4096;

bool Argv0Read(std::string_view read) {
  return read.find('\0') != std::string_view::npos;
}

}  // namespace

std::string_view NameReader::Complete(int root, std::uint32_t processId, ShortNameKind kind,
                                      std::string_view shortName,
                                      std::optional<std::string_view> knownExeName) {
  knownExeName_ = knownExeName;
  exeNameRead_.reset();
  if (kind == ShortNameKind::kEmpty) {
    if (const std::string_view exeName = ExeBaseName(root, processId); !exeName.empty()) {
      return exeName;
    }
    if (const std::string_view argv0Name = BaseName(ReadArgv0(root, processId));
        !argv0Name.empty()) {
      return argv0Name;
    }
    return kUnreadableName;
  }
  const std::string_view argv0Name = BaseName(ReadArgv0(root, processId));
  if (argv0Name.starts_with(shortName)) return argv0Name;
  // A program may rewrite its argv (servers name their workers so); the
  // `exe` link still names the binary.
  const std::string_view exeName = ExeBaseName(root, processId);
  if (exeName.starts_with(shortName)) return exeName;
  return shortName;
}

std::string_view NameReader::ReadArgv0(int root, std::uint32_t processId) {
  nameScratch_.resize(kNameSourceCapacity);
  // No command line (a kernel thread, a zombie, or a process still inside
  // exec): no argv[0]. A completion only: whatever keeps it from being
  // read, the row keeps the kernel's name.
  const FileDescriptor file(
      files_->OpenAt(root, ProcessPath(processId, "cmdline").c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) return {};
  const ReadResult read = ReadFromStart(*files_, file.get(), nameScratch_, Argv0Read);
  if (read.error != 0) return {};
  const std::string_view commandLine(nameScratch_.data(), read.length);
  const std::size_t argv0End = commandLine.find('\0');
  // An argv[0] that fills the whole buffer may go on beyond it: not a name.
  if (argv0End == std::string_view::npos && read.length == nameScratch_.size()) return {};
  return commandLine.substr(0, argv0End);
}

std::string_view NameReader::ExeBaseName(int root, std::uint32_t processId) {
  if (knownExeName_) return *knownExeName_;
  exeNameRead_ = ReadExeBaseName(root, processId);
  return *exeNameRead_;
}

std::string_view NameReader::ReadExeBaseName(int root, std::uint32_t processId) {
  linkScratch_.resize(kNameSourceCapacity);
  // The link needs ptrace rights over the process, so it often fails for
  // other users' processes; kernel threads and zombies have none; a
  // program run from a directory deeper than PATH_MAX has one that cannot
  // be read (ENAMETOOLONG). Whatever the error, it only costs the name.
  const ssize_t linkLength = files_->ReadLinkAt(root, ProcessPath(processId, "exe").c_str(),
                                                linkScratch_.data(), kNameSourceCapacity);
  if (linkLength <= 0 || static_cast<std::size_t>(linkLength) == kNameSourceCapacity) return {};
  std::string_view target(linkScratch_.data(), static_cast<std::size_t>(linkLength));
  if (target.ends_with(kDeletedSuffix) && !RunningFileHasName(root, processId)) {
    target.remove_suffix(kDeletedSuffix.size());
  }
  return BaseName(target);
}

bool NameReader::RunningFileHasName(int root, std::uint32_t processId) {
  // The kernel marks a binary that is in no directory any more so, but a
  // file may also be named so. The running file itself tells, through the
  // kernel's link: never the link's text, a path the process shapes (a
  // chain of symbolic links, a file system that does not answer).
  struct statx running {};
  if (files_->StatxAt(root, ProcessPath(processId, "exe").c_str(), AT_STATX_DONT_SYNC, STATX_NLINK,
                      &running) != 0 ||
      (running.stx_mask & STATX_NLINK) == 0) {
    return false;
  }
  return running.stx_nlink != 0;
}

}  // namespace proclist
