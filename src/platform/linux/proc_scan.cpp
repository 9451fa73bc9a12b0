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
#include "platform/linux/scan_threads.h"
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

// The processes one reader thread takes at a time: few enough that the
// threads finish together, enough that taking them costs nothing.
constexpr std::size_t kPartLength = 64;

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
    AddIdleRecord();
    ReadProcesses();
    kept_.EndScan();
    CompleteNames();
    KeepExeNames();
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
  std::vector<PartReading>().swap(parts_);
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

void ProcScan::ReadProcesses() {
  readings_.resize(processIds_.size());
  kept_.BeginScan(processIds_);
  // The reader threads ask for names as they go, which must allocate
  // nothing: room for one request a process.
  completions_.Clear();
  completions_.Reserve(processIds_.size());
  const std::size_t threads = ReaderThreads();
  if (threads > 1) {
    // The names of the first runs read are completed while the others are
    // still being read.
    completions_.StartThreads();
    const std::size_t partCount = (processIds_.size() + kPartLength - 1) / kPartLength;
    parts_.resize(partCount);
    for (std::size_t i = 0; i < partCount; ++i) {
      parts_[i] = {.part = kept_.MakePart(i * kPartLength,
                                          std::min(processIds_.size(), (i + 1) * kPartLength)),
                   .failure = std::nullopt};
    }
    auto readPart = [this](std::size_t index) { ReadPart(parts_[index]); };
    readers_.Run(threads, partCount, readPart);
    // The failure the scan reports is the first in PID order, as one
    // thread reading in order would meet it.
    const auto failed = std::find_if(parts_.begin(), parts_.end(), [](const PartReading& part) {
      return part.failure.has_value();
    });
    if (failed == parts_.end()) return;
    const ReadFailure failure = *failed->failure;
    std::vector<PartReading>().swap(parts_);
    if (failure.error != EMFILE && failure.error != ENFILE) FailScan(failure);
    // Out of descriptors while other parts held kept files: read again on
    // this thread, which can give them all back, and ask again.
    kept_.Drop();
    kept_.BeginScan(processIds_);
    completions_.Clear();
  }
  PartReading whole{.part = kept_.MakePart(0, processIds_.size()), .failure = std::nullopt};
  ReadPart(whole);
  if (whole.failure) FailScan(*whole.failure);
}

std::size_t ProcScan::ReaderThreads() const {
  if (processIds_.size() < options_.parallelFrom) return 1;
  return options_.readerThreads != 0 ? options_.readerThreads : UsableCpus();
}

void ProcScan::ReadPart(PartReading& part) {
  for (std::size_t index = part.part.begin(); index < part.part.end(); ++index) {
    part.failure = ReadProcess(part.part, index, readings_[index]);
    if (part.failure) break;
  }
  kept_.EndPart(part.part);
  // A failed part fails the scan: nothing to complete.
  if (!part.failure) RequestNames(part.part.begin(), part.part.end());
}

void ProcScan::RequestNames(std::size_t begin, std::size_t end) {
  // The cache is only read while the processes are: any thread may look.
  bool needed = false;
  for (std::size_t index = begin; index < end; ++index) {
    ProcessReading& reading = readings_[index];
    if (!reading.listed || !reading.needsName) continue;
    reading.knownExeName =
        exeNames_.Find(reading.values.processId, reading.startTime, reading.ShortName());
    needed = true;
  }
  if (!needed) return;
  // One lock and one wake-up for the run. Allocates nothing: the requests'
  // room is reserved, and a short name to complete fits a string's own
  // storage (15 bytes or none).
  NameCompletions::Batch batch(completions_);
  for (std::size_t index = begin; index < end; ++index) {
    ProcessReading& reading = readings_[index];
    if (!reading.listed || !reading.needsName) continue;
    const std::optional<std::size_t> request =
        batch.Request(reading.values.processId, reading.startTime, reading.kind,
                      reading.ShortName(), reading.knownExeName);
    reading.needsName = request.has_value();
    if (request) reading.request = *request;
  }
}

std::optional<ProcScan::ReadFailure> ProcScan::ReadProcess(KeptProcFiles::Part& part,
                                                           std::size_t index,
                                                           ProcessReading& reading) {
  const std::uint32_t processId = processIds_[index];
  reading.listed = false;
  std::array<char, kStatCapacity> line;
  const ReadResult statRead = kept_.Read(part, index, KeptFile::kStat, line, LineRead);
  if (statRead.error != 0) {
    if (LeavesProcessOut(statRead.error)) return std::nullopt;
    return ReadFailure{
        .processId = processId, .file = "stat", .error = statRead.error, .reason = {}};
  }
  // The kernel writes every `stat` line whole and in this form: one that is
  // not is no snapshot to trust.
  const std::optional<StatFields> fields =
      statRead.length == line.size()
          ? std::nullopt
          : ParseStatLine(std::string_view(line.data(), statRead.length), processId);
  if (!fields || fields->shortName.size() > reading.shortName.size()) {
    return ReadFailure{.processId = processId, .file = "stat", .reason = kNotKernelFormat};
  }

  std::array<char, 128> memory;
  const ReadResult statmRead = kept_.Read(part, index, KeptFile::kStatm, memory, LineRead);
  if (statmRead.error != 0) {
    if (LeavesProcessOut(statmRead.error)) return std::nullopt;
    return ReadFailure{
        .processId = processId, .file = "statm", .error = statmRead.error, .reason = {}};
  }
  const std::optional<std::uint64_t> residentPages =
      ParseResidentPages(std::string_view(memory.data(), statmRead.length));
  if (!residentPages) {
    return ReadFailure{.processId = processId, .file = "statm", .reason = kNotKernelFormat};
  }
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
  return std::nullopt;
}

void ProcScan::CompleteNames() {
  // Returns at once when the readers asked for nothing.
  completions_.Run(std::chrono::steady_clock::now() + options_.completionDeadline);
}

void ProcScan::KeepExeNames() {
  exeNames_.BeginScan();
  for (const ProcessReading& reading : readings_) {
    if (!reading.listed) continue;
    std::optional<std::string_view> exeName = reading.knownExeName;
    // A completion that did not answer in time keeps nothing: its process
    // is asked again.
    if (!exeName && reading.needsName) exeName = completions_.ExeNameRead(reading.request);
    if (exeName) {
      exeNames_.Keep(reading.values.processId, reading.startTime, reading.ShortName(), *exeName);
    }
  }
  exeNames_.EndScan();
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

void ProcScan::FailScan(const ReadFailure& failure) {
  const ProcessPath path(failure.processId, failure.file);
  if (failure.error != 0) FailScan(path.c_str(), failure.error);
  FailScan(path.c_str(), failure.reason);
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
