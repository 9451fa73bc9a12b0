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
  constexpr rlim_t kForTheRest = 1024;
  const rlim_t forKeeping =
      std::max(descriptors / 2, descriptors - std::min(descriptors, kForTheRest));
  return static_cast<std::size_t>(forKeeping / 2);  // two files a process
}

void KeptProcFiles::SetRoot(int root, bool keep) {
  Drop();
  root_ = root;
  keep_ = keep;
}

void KeptProcFiles::BeginScan(std::span<const std::uint32_t> processIds) {
  processIds_ = processIds;
  limit_ = keep_ ? KeptProcessLimit() : 0;
  next_.clear();
  next_.resize(processIds.size());
}

KeptProcFiles::Part KeptProcFiles::MakePart(std::size_t begin, std::size_t end) const {
  Part part;
  part.begin_ = begin;
  part.end_ = end;
  // The last scan's files of the PIDs from this part's first up to the next
  // part's first are this part's to take (or to close).
  const auto keptAt = [this](std::size_t index) -> std::size_t {
    if (index == 0) return 0;
    if (index >= processIds_.size()) return kept_.size();
    const std::uint32_t processId = processIds_[index];
    return static_cast<std::size_t>(std::lower_bound(kept_.begin(), kept_.end(), processId,
                                                     [](const Process& kept, std::uint32_t id) {
                                                       return kept.processId < id;
                                                     }) -
                                    kept_.begin());
  };
  part.keptBegin_ = keptAt(begin);
  part.keptEnd_ = keptAt(end);
  part.keptCursor_ = part.keptBegin_;
  part.current_ = static_cast<std::size_t>(-1);
  part.keeping_ = true;
  return part;
}

ReadResult KeptProcFiles::Read(Part& part, std::size_t index, KeptFile file, std::span<char> buffer,
                               ReadStop stop) {
  const std::uint32_t processId = processIds_[index];
  Process& process = next_[index];
  if (part.current_ != index) {
    Settle(part);
    part.current_ = index;
    process.processId = processId;
    // Both lists ascend, so the last scan's files of this process, if any,
    // are at the cursor or after it.
    while (part.keptCursor_ < part.keptEnd_ && kept_[part.keptCursor_].processId < processId) {
      ++part.keptCursor_;
    }
    if (part.keptCursor_ < part.keptEnd_ && kept_[part.keptCursor_].processId == processId) {
      process.stat = std::move(kept_[part.keptCursor_].stat);
      process.statm = std::move(kept_[part.keptCursor_].statm);
    }
  }
  const bool isStat = file == KeptFile::kStat;
  FileDescriptor& kept = isStat ? process.stat : process.statm;
  if (kept.IsOpen()) {
    const ReadResult result = ReadFromStart(*files_, kept.get(), buffer, stop);
    if (result.error != ESRCH) return result;
    // The process has ended; its PID may already be a new process's.
    kept.Reset();
  }
  FileDescriptor opened = Open(part, ProcessPath(processId, isStat ? "stat" : "statm").c_str());
  if (!opened.IsOpen()) return {.error = errno};
  // DropPart may have closed the other file of this very process.
  FileDescriptor& slot = isStat ? process.stat : process.statm;
  slot = std::move(opened);
  return ReadFromStart(*files_, slot.get(), buffer, stop);
}

ReadResult KeptProcFiles::ReadOnce(const char* path, std::span<char> buffer, ReadStop stop) {
  FileDescriptor file(files_->OpenAt(root_, path, O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen() && (errno == EMFILE || errno == ENFILE) && !kept_.empty()) {
    // As for a process's file: the kept files give way.
    Drop();
    file = FileDescriptor(files_->OpenAt(root_, path, O_RDONLY | O_CLOEXEC));
  }
  if (!file.IsOpen()) return {.error = errno};
  return ReadFromStart(*files_, file.get(), buffer, stop);
}

void KeptProcFiles::EndScan() {
  // The files of processes read whole and within the limit stay, in order;
  // the rest, and those of processes that have ended, close here.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < next_.size(); ++i) {
    Process& process = next_[i];
    if (i < limit_ && process.stat.IsOpen() && process.statm.IsOpen()) {
      if (kept != i) next_[kept] = std::move(process);
      ++kept;
    }
  }
  next_.resize(kept);
  kept_.swap(next_);
  next_.clear();
  processIds_ = {};
}

void KeptProcFiles::Drop() {
  kept_.clear();
  next_.clear();
  limit_ = 0;
}

FileDescriptor KeptProcFiles::Open(Part& part, const char* path) {
  FileDescriptor opened(files_->OpenAt(root_, path, O_RDONLY | O_CLOEXEC));
  if (!opened.IsOpen() && (errno == EMFILE || errno == ENFILE) && part.keeping_ && limit_ != 0) {
    // The kept files must never be what fails a scan: give back those this
    // part holds and try again. (A scan read in parts reads again on one
    // thread when this is not enough, see ProcScan.)
    DropPart(part);
    opened = FileDescriptor(files_->OpenAt(root_, path, O_RDONLY | O_CLOEXEC));
  }
  return opened;
}

void KeptProcFiles::DropPart(Part& part) {
  for (std::size_t i = part.keptBegin_; i < part.keptEnd_; ++i) {
    kept_[i].stat.Reset();
    kept_[i].statm.Reset();
  }
  const std::size_t end = std::min(part.end_, part.current_ + 1);
  for (std::size_t i = part.begin_; i < end; ++i) {
    next_[i].stat.Reset();
    next_[i].statm.Reset();
  }
  part.keeping_ = false;
}

void KeptProcFiles::Settle(Part& part) {
  if (part.current_ >= next_.size()) return;
  Process& process = next_[part.current_];
  if (!part.keeping_ || part.current_ >= limit_) {
    process.stat.Reset();
    process.statm.Reset();
  }
  part.current_ = static_cast<std::size_t>(-1);
}

}  // namespace proclist
