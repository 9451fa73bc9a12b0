#include "platform/linux/proc_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/linux/proc_fields.h"
#include "platform/linux/user_locale.h"
#include "utf.h"

namespace proclist {
namespace {

// The kernel keeps at most 15 bytes of a program's name as its short name.
constexpr std::size_t kCutShortNameLength = 15;

// Large enough for any `stat` line the kernel writes (52 numbers and a
// 64-byte name come to about 1.2 KB); a longer file is not a stat line.
constexpr std::size_t kStatCapacity = 4096;
constexpr std::size_t kDirectoryBufferLength = std::size_t{32} * 1024;

// Why a file that was read fails the scan, where no errno tells.
constexpr std::string_view kNotKernelFormat = "not as the kernel writes it";

// A failure that ends the scan, with the status the query reports for it.
struct ScanFailure {
  NtStatus status;
};

NtStatus StatusForError(int error) {
  switch (error) {
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return kStatusInsufficientResources;
    default:
      return kStatusUnsuccessful;
  }
}

// Whether a failed read of one process's file leaves just that process out:
// it is gone (ENOENT, ESRCH; ENOTDIR for an entry that is no process
// directory), or not ours to see (EACCES; EPERM is what hidepid=1 gives).
bool LeavesProcessOut(int error) {
  switch (error) {
    case ENOENT:
    case ESRCH:
    case ENOTDIR:
    case EACCES:
    case EPERM:
      return true;
    default:
      return false;
  }
}

// A `stat` or `statm` line is complete once it ends in its newline.
bool LineRead(std::string_view read) {
  return read.back() == '\n';
}

bool FirstLineRead(std::string_view read) {
  return read.find('\n') != std::string_view::npos;
}

}  // namespace

ProcSystemParameters ProcSystemParameters::FromSystem() {
  ProcSystemParameters parameters;
  const long ticks = ::sysconf(_SC_CLK_TCK);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (ticks > 0) parameters.clockTicksPerSecond = static_cast<std::uint64_t>(ticks);
  if (pageSize > 0) parameters.pageSize = static_cast<std::uint64_t>(pageSize);
  if (cpus > 0) parameters.onlineCpus = static_cast<std::uint32_t>(cpus);
  return parameters;
}

ProcScan::ProcScan(std::string procRoot, ProcSystemParameters parameters, const ProcFiles& files,
                   ProcScanOptions options)
    : procRoot_(std::move(procRoot)),
      parameters_(parameters),
      files_(&files),
      options_(options),
      kept_(files),
      completions_(files) {
  if (parameters_.clockTicksPerSecond == 0) parameters_.clockTicksPerSecond = 1;
}

NtStatus ProcScan::Scan() {
  Release();
  failedFile_.clear();
  failedError_ = 0;
  failedReason_ = {};
  try {
    if (!root_.IsOpen()) OpenRoot();
    ListProcessIds();
    processes_.Reserve(processIds_.size() + 1);
    kept_.BeginScan(processIds_.size());
    AddIdleRecord();
    readings_.resize(processIds_.size());
    for (std::size_t i = 0; i < processIds_.size(); ++i) ReadProcess(processIds_[i], readings_[i]);
    kept_.EndScan();
    CompleteNames();
    AddReadings();
    std::vector<std::uint32_t>().swap(processIds_);
    std::vector<ProcessReading>().swap(readings_);
    completions_.Release();
  } catch (const ScanFailure& failure) {
    Release();
    kept_.Drop();
    return failure.status;
  } catch (const std::bad_alloc&) {
    failedError_ = ENOMEM;
    Release();
    kept_.Drop();
    throw;
  } catch (const std::length_error&) {
    failedReason_ = "more processes than one snapshot can hold";
    Release();
    kept_.Drop();
    throw;
  }
  hasRecords_ = true;
  return kStatusSuccess;
}

void ProcScan::CopyRecordsTo(std::byte* destination) const {
  if (hasRecords_) processes_.CopyRecordsTo(destination);
}

void ProcScan::Release() {
  hasRecords_ = false;
  std::vector<std::uint32_t>().swap(processIds_);
  std::vector<ProcessReading>().swap(readings_);
  completions_.Release();
  processes_.Release();
}

std::u16string ProcScan::FailureText() const {
  if (failedError_ == 0 && failedReason_.empty()) return {};
  std::string path = procRoot_;
  if (!failedFile_.empty()) path.append("/").append(failedFile_);
  return Utf8ToUtf16(path) + u": " +
         (failedError_ != 0 ? SystemErrorText(failedError_) : Utf8ToUtf16(failedReason_));
}

void ProcScan::OpenRoot() {
  FileDescriptor root(
      files_->OpenAt(AT_FDCWD, procRoot_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.IsOpen()) FailScan("", errno);
  // An empty directory where /proc is not mounted would read as a machine
  // with no processes.
  if (!files_->IsProcFileSystem(root.get())) FailScan("", "not a proc file system");
  root_ = std::move(root);
  kept_.SetRoot(root_.get(), files_->KeptFilesReadCurrent());
  completions_.SetRoot(root_.get());
}

void ProcScan::ListProcessIds() {
  if (files_->Seek(root_.get(), 0, SEEK_SET) != 0) FailScan("", errno);
  directoryBuffer_.resize(kDirectoryBufferLength);
  processIds_.clear();
  // As many as the last scan found, and a little more.
  processIds_.reserve(lastProcessCount_ + lastProcessCount_ / 16);
  while (true) {
    const ssize_t got =
        files_->ReadDirectory(root_.get(), directoryBuffer_.data(), directoryBuffer_.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      FailScan("", errno);
    }
    if (got == 0) break;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::byte* entry = directoryBuffer_.data() + at;
      unsigned short entryLength = 0;
      std::memcpy(&entryLength, entry + offsetof(dirent64, d_reclen), sizeof entryLength);
      at += entryLength;
      const std::string_view name(
          reinterpret_cast<const char*>(entry + offsetof(dirent64, d_name)));
      // Only canonical PIDs: no leading zero, and 0 is the idle record's.
      if (name.empty() || name.front() == '0') continue;
      const std::optional<std::uint64_t> processId = ParseUnsigned(name);
      if (processId && *processId <= std::numeric_limits<std::uint32_t>::max()) {
        processIds_.push_back(static_cast<std::uint32_t>(*processId));
      }
    }
  }
  // The kernel happens to list PIDs in ascending order; nothing promises it.
  if (!std::is_sorted(processIds_.begin(), processIds_.end())) {
    std::sort(processIds_.begin(), processIds_.end());
  }
  lastProcessCount_ = processIds_.size() + 1;
}

void ProcScan::AddIdleRecord() {
  ProcessValues idle;
  idle.threadCount = parameters_.onlineCpus;
  std::array<char, kStatCapacity> text;
  const ReadResult read = kept_.ReadOnce("stat", text, FirstLineRead);
  if (read.error == 0) {
    const std::optional<std::uint64_t> idleTicks =
        ParseIdleTicks(std::string_view(text.data(), read.length));
    if (!idleTicks) FailScan("stat", kNotKernelFormat);
    idle.userTime = TicksToHundredNanoseconds(*idleTicks, parameters_.clockTicksPerSecond);
  } else if (read.error != ENOENT && read.error != EACCES && read.error != EPERM) {
    FailScan("stat", read.error);
  }
  // Else a /proc mounted with subset=pid, which has no `stat` and all the
  // processes: the idle time is unknown, and left at 0.
  processes_.Add(idle, {});
}

std::optional<std::size_t> ProcScan::ProcessFileLength(const ReadResult& result, const char* path) {
  if (result.error == 0) return result.length;
  if (LeavesProcessOut(result.error)) return std::nullopt;
  FailScan(path, result.error);
}

void ProcScan::ReadProcess(std::uint32_t processId, ProcessReading& reading) {
  reading.listed = false;
  const ProcessPath statPath(processId, "stat");
  std::array<char, kStatCapacity> line;
  const std::optional<std::size_t> length =
      ProcessFileLength(kept_.Read(processId, KeptFile::kStat, line, LineRead), statPath.c_str());
  if (!length) return;
  // The kernel writes every `stat` line whole and in this form: one that is
  // not is no snapshot to trust.
  const std::optional<StatFields> fields =
      *length == line.size() ? std::nullopt
                             : ParseStatLine(std::string_view(line.data(), *length), processId);
  if (!fields || fields->shortName.size() > reading.shortName.size()) {
    FailScan(statPath.c_str(), kNotKernelFormat);
  }

  const ProcessPath statmPath(processId, "statm");
  std::array<char, 128> memory;
  const std::optional<std::size_t> memoryLength = ProcessFileLength(
      kept_.Read(processId, KeptFile::kStatm, memory, LineRead), statmPath.c_str());
  if (!memoryLength) return;
  const std::optional<std::uint64_t> residentPages =
      ParseResidentPages(std::string_view(memory.data(), *memoryLength));
  if (!residentPages) FailScan(statmPath.c_str(), kNotKernelFormat);

  reading.values = {
      .processId = processId,
      .threadCount = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(fields->threadCount, std::numeric_limits<std::uint32_t>::max())),
      .userTime = TicksToHundredNanoseconds(fields->userTicks, parameters_.clockTicksPerSecond),
      .kernelTime = TicksToHundredNanoseconds(fields->kernelTicks, parameters_.clockTicksPerSecond),
      .workingSetSize = SaturatedProduct(*residentPages, parameters_.pageSize),
  };
  reading.startTime = fields->startTime;
  reading.listed = true;
  const std::string_view name = fields->shortName;
  std::copy(name.begin(), name.end(), reading.shortName.begin());
  reading.shortNameLength = static_cast<std::uint8_t>(name.size());
  reading.needsName = true;
  if (name.empty()) {
    reading.kind = ShortNameKind::kEmpty;
  } else if (name.size() == kCutShortNameLength && (fields->flags & kKernelThreadFlag) == 0) {
    reading.kind = ShortNameKind::kCut;
  } else {
    reading.needsName = false;
  }
}

void ProcScan::CompleteNames() {
  completions_.Clear();
  bool requested = false;
  for (ProcessReading& reading : readings_) {
    if (!reading.listed || !reading.needsName) continue;
    const std::optional<std::size_t> request = completions_.Request(
        reading.values.processId, reading.startTime, reading.kind, reading.ShortName());
    reading.needsName = request.has_value();
    if (request) {
      reading.request = *request;
      requested = true;
    }
  }
  if (requested) completions_.Run(std::chrono::steady_clock::now() + options_.completionDeadline);
}

void ProcScan::AddReadings() {
  for (const ProcessReading& reading : readings_) {
    if (!reading.listed) continue;
    std::string_view name = reading.ShortName();
    if (reading.needsName) {
      if (const std::optional<std::string_view> answer = completions_.Answer(reading.request)) {
        name = *answer;
      }
    }
    // Only the idle record is nameless.
    if (name.empty()) name = kUnreadableName;
    processes_.Add(reading.values, name);
  }
}

void ProcScan::FailScan(std::string_view path, int error) {
  failedFile_ = path;
  failedError_ = error;
  failedReason_ = {};
  throw ScanFailure{StatusForError(error)};
}

void ProcScan::FailScan(std::string_view path, std::string_view reason) {
  failedFile_ = path;
  failedError_ = 0;
  failedReason_ = reason;
  throw ScanFailure{kStatusUnsuccessful};
}

}  // namespace proclist
