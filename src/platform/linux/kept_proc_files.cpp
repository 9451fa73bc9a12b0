#include "platform/linux/kept_proc_files.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace proclist {

std::size_t KeptProcessLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  constexpr rlim_t kMostDescriptors = rlim_t{1} << 20;
  const rlim_t descriptors = limit.rlim_cur == RLIM_INFINITY
                                 ? kMostDescriptors
                                 : std::min(limit.rlim_cur, kMostDescriptors);
  return static_cast<std::size_t>(descriptors / 2 / 2);  // two files a process
}

void KeptProcFiles::SetRoot(int root, bool keep) {
  Drop();
  root_ = root;
  keep_ = keep;
}

void KeptProcFiles::BeginScan(std::size_t processCount) {
  limit_ = keep_ ? KeptProcessLimit() : 0;
  next_.reserve(std::min(processCount, limit_));
  cursor_ = 0;
  current_ = Process{};
}

ReadResult KeptProcFiles::Read(std::uint32_t processId, KeptFile file, std::span<char> buffer,
                               ReadStop stop) {
  if (current_.processId != processId) {
    SettleCurrent();
    current_.processId = processId;
    // Both lists ascend, so the last scan's files of this process, if any,
    // are at the cursor or after it.
    while (cursor_ < kept_.size() && kept_[cursor_].processId < processId) ++cursor_;
    if (cursor_ < kept_.size() && kept_[cursor_].processId == processId) {
      current_ = std::move(kept_[cursor_]);
    }
  }
  const bool isStat = file == KeptFile::kStat;
  FileDescriptor& kept = isStat ? current_.stat : current_.statm;
  if (kept.IsOpen()) {
    const ReadResult result = ReadFromStart(*files_, kept.get(), buffer, stop);
    if (result.error != ESRCH) return result;
    // The process has ended; its PID may already be a new process's.
    kept.Reset();
  }
  FileDescriptor opened = Open(ProcessPath(processId, isStat ? "stat" : "statm").c_str());
  if (!opened.IsOpen()) return {.error = errno};
  kept = std::move(opened);
  return ReadFromStart(*files_, kept.get(), buffer, stop);
}

ReadResult KeptProcFiles::ReadOnce(const char* path, std::span<char> buffer, ReadStop stop) {
  const FileDescriptor file = Open(path);
  if (!file.IsOpen()) return {.error = errno};
  return ReadFromStart(*files_, file.get(), buffer, stop);
}

void KeptProcFiles::EndScan() {
  SettleCurrent();
  // The files of processes that have ended close here.
  kept_.swap(next_);
  next_.clear();
}

void KeptProcFiles::Drop() {
  kept_.clear();
  next_.clear();
  current_.stat.Reset();
  current_.statm.Reset();
  cursor_ = 0;
  limit_ = 0;
}

FileDescriptor KeptProcFiles::Open(const char* path) {
  FileDescriptor opened(files_->OpenAt(root_, path, O_RDONLY | O_CLOEXEC));
  const bool holdsFiles =
      !kept_.empty() || !next_.empty() || current_.stat.IsOpen() || current_.statm.IsOpen();
  if (!opened.IsOpen() && (errno == EMFILE || errno == ENFILE) && holdsFiles) {
    // The kept files must never be what fails a scan: give them all back
    // and try again.
    Drop();
    opened = FileDescriptor(files_->OpenAt(root_, path, O_RDONLY | O_CLOEXEC));
  }
  return opened;
}

void KeptProcFiles::SettleCurrent() {
  if (current_.stat.IsOpen() && current_.statm.IsOpen() && next_.size() < limit_) {
    next_.push_back(std::move(current_));
  }
  current_ = Process{};
}

}  // namespace proclist
