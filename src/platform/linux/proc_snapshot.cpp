#include "platform/linux/proc_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/linux/user_locale.h"
#include "process_records.h"
#include "utf.h"

namespace proclist {
namespace {

constexpr const RecordLayout& kLayout = kRecordLayout64;
static_assert(kLayout.addressWidth == 8);

constexpr std::size_t kRecordAlignment = 8;
constexpr std::uint64_t kHundredNanosecondsPerSecond = 10'000'000;

// The kernel keeps at most 15 bytes of a program's name as its short name.
constexpr std::size_t kCutShortNameLength = 15;
constexpr std::uint64_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
constexpr std::string_view kDeletedSuffix = " (deleted)";

// Large enough for any `stat` line the kernel writes (52 numbers and a
// 64-byte name come to about 1.2 KB); a longer file is not a stat line.
constexpr std::size_t kStatCapacity = 4096;
// argv[0] or a link target longer than this is not used as a name. It also
// bounds every name to 4096 UTF-16 code units, so its byte length always
// fits the record's 16-bit counted string.
constexpr std::size_t kNameSourceCapacity = 4096;
constexpr std::size_t kDirectoryBufferLength = std::size_t{32} * 1024;

// A name that cannot be read back: a process whose short name is empty
// and whose program cannot be found. Only the idle record has no name.
constexpr std::string_view kUnreadableName = kReplacementCharacterUtf8;

// A failure that ends the scan, with the status the query reports for it.
struct ScanFailure {
  NtStatus status;
};

// Why a file that was read fails the scan, where no errno tells.
constexpr std::string_view kNotKernelFormat = "not as the kernel writes it";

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

// "<pid>/<file>", NUL-terminated, for openat relative to the root.
class ProcessPath {
 public:
  ProcessPath(std::uint32_t processId, std::string_view file) {
    char* end = std::to_chars(text_.data(), text_.data() + 10, processId).ptr;
    *end++ = '/';
    end = std::copy(file.begin(), file.end(), end);
    *end = '\0';
  }
  const char* c_str() const { return text_.data(); }

 private:
  std::array<char, 24> text_{};
};

// Reads the open `fd` from its start into `buffer` until end of file, until
// the buffer is full, or until `stop` returns true for the bytes read so far.
template <typename Stop>
ReadResult ReadOpenFile(const ProcFiles& files, int fd, std::span<char> buffer, Stop stop) {
  ReadResult result;
  while (result.length < buffer.size()) {
    const ssize_t got =
        files.ReadAt(fd, buffer.data() + result.length, buffer.size() - result.length,
                     static_cast<off_t>(result.length));
    if (got < 0) {
      if (errno == EINTR) continue;
      return {.error = errno};
    }
    if (got == 0) break;
    result.length += static_cast<std::size_t>(got);
    if (stop(std::string_view(buffer.data(), result.length))) break;
  }
  return result;
}

// A whole unsigned decimal number: digits only, no sign, no overflow.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t SaturatedInt64(std::uint64_t value) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(value, kMax));
}

// Clock ticks to 100 ns units, exact (rounded down) for any tick rate, not
// only for those that divide 10^7; saturates instead of overflowing.
std::int64_t TicksToHundredNanoseconds(std::uint64_t ticks, std::uint64_t ticksPerSecond) {
  const std::uint64_t seconds = ticks / ticksPerSecond;
  const std::uint64_t rest = ticks % ticksPerSecond;
  constexpr std::uint64_t kMaxSeconds =
      std::numeric_limits<std::uint64_t>::max() / kHundredNanosecondsPerSecond - 1;
  if (seconds > kMaxSeconds) return std::numeric_limits<std::int64_t>::max();
  return SaturatedInt64(seconds * kHundredNanosecondsPerSecond +
                        rest * kHundredNanosecondsPerSecond / ticksPerSecond);
}

std::uint64_t SaturatedProduct(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

// The values of one `stat` line that the records need.
struct StatFields {
  std::string_view shortName;
  std::uint64_t flags;
  std::uint64_t userTicks;
  std::uint64_t kernelTicks;
  std::uint64_t threadCount;
};

// "pid (comm) state ppid ...\n". The short name may hold spaces and
// parentheses, so it ends at the line's last ')'. Nothing for a line that is
// cut short or does not have this form.
std::optional<StatFields> ParseStatLine(std::string_view line, std::uint32_t processId) {
  if (line.empty() || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  const std::size_t open = line.find(" (");
  const std::size_t close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2) {
    return std::nullopt;
  }
  // (1) pid
  if (ParseUnsigned(line.substr(0, open)) != processId) return std::nullopt;
  StatFields fields{};
  // (2) comm
  fields.shortName = line.substr(open + 2, close - open - 2);

  std::string_view rest = line.substr(close + 1);
  int number = 2;
  bool complete = false;
  while (!complete) {
    if (rest.empty() || rest.front() != ' ') return std::nullopt;
    rest.remove_prefix(1);
    const std::string_view field = rest.substr(0, rest.find(' '));
    rest.remove_prefix(field.size());
    ++number;
    std::uint64_t* target = nullptr;
    switch (number) {
      case 9:  // flags
        target = &fields.flags;
        break;
      case 14:  // utime
        target = &fields.userTicks;
        break;
      case 15:  // stime
        target = &fields.kernelTicks;
        break;
      case 20:  // num_threads
        target = &fields.threadCount;
        complete = true;
        break;
      default:  // (3) state and the rest: present, not used
        if (field.empty()) return std::nullopt;
        continue;
    }
    const std::optional<std::uint64_t> value = ParseUnsigned(field);
    if (!value) return std::nullopt;
    *target = *value;
  }
  return fields;
}

// "size resident shared text lib data dt\n", in pages. `resident` is the
// kernel's exact count (`stat`'s rss is a per-CPU estimate that drifts).
std::optional<std::uint64_t> ParseResidentPages(std::string_view text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  const std::size_t first = text.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(first + 1);
  const std::size_t end = rest.find_first_of(" \n");
  if (!ParseUnsigned(text.substr(0, first))) return std::nullopt;
  return ParseUnsigned(rest.substr(0, end));
}

// The idle time of all CPUs together, in clock ticks: the fourth number of
// the "cpu " line that opens /proc/stat.
std::optional<std::uint64_t> ParseIdleTicks(std::string_view text) {
  constexpr std::string_view kCpuLine = "cpu ";
  if (!text.starts_with(kCpuLine)) return std::nullopt;
  text = text.substr(kCpuLine.size(), text.find('\n') - kCpuLine.size());
  for (int number = 1; number <= 4; ++number) {  // user, nice, system, idle
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const std::string_view field = text.substr(0, text.find(' '));
    text.remove_prefix(field.size());
    if (number == 4) return ParseUnsigned(field);
  }
  return std::nullopt;
}

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::size_t RecordLength(std::size_t nameUnits) {
  const std::size_t length =
      kLayout.recordLength + (nameUnits == 0 ? 0 : (nameUnits + 1) * sizeof(char16_t));
  return (length + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment;
}

template <typename T>
void StoreLittleEndian(std::byte* at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    at[i] = static_cast<std::byte>(static_cast<std::uint64_t>(value) >> (8 * i));
  }
}

}  // namespace

std::size_t KeptProcessLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  constexpr rlim_t kMostDescriptors = rlim_t{1} << 20;
  const rlim_t descriptors = limit.rlim_cur == RLIM_INFINITY
                                 ? kMostDescriptors
                                 : std::min(limit.rlim_cur, kMostDescriptors);
  return static_cast<std::size_t>(descriptors / 2 / 2);  // two files a process
}

void ReserveDescriptorTable() {
  // Enough for 480 processes' kept files; a larger table grows later.
  constexpr std::size_t kReservedDescriptors = 1024;
  const std::size_t reserved = std::min(kReservedDescriptors, 2 * KeptProcessLimit() + 64);
  const FileDescriptor probe(::open("/", O_PATH | O_CLOEXEC));
  if (!probe.IsOpen()) return;
  // Taking the highest descriptor wanted grows the table once, and closing
  // it leaves the table as large.
  const FileDescriptor highest(
      ::fcntl(probe.get(), F_DUPFD_CLOEXEC, static_cast<int>(reserved) - 1));
}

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

ProcSnapshotSource::ProcSnapshotSource(std::string procRoot, ProcSystemParameters parameters,
                                       const ProcFiles& files)
    : procRoot_(std::move(procRoot)), parameters_(parameters), files_(&files) {
  if (parameters_.clockTicksPerSecond == 0) parameters_.clockTicksPerSecond = 1;
}

NtStatus ProcSnapshotSource::TakeSnapshot() {
  ReleaseSnapshot();
  failedFile_.clear();
  failedError_ = 0;
  failedReason_ = {};
  try {
    if (!root_.IsOpen()) OpenRoot();
    ListProcessIds();
    entries_.reserve(processIds_.size() + 1);
    keptLimit_ = keepFiles_ ? KeptProcessLimit() : 0;
    nextKept_.reserve(std::min(processIds_.size(), keptLimit_));
    keptCursor_ = 0;
    // A little more than the last scan's names, so that a few new ones do
    // not double the pool.
    namePool_.reserve(lastNamePoolLength_ + lastNamePoolLength_ / 16);
    AddIdleEntry();
    for (const std::uint32_t processId : processIds_) AddProcessEntry(processId);
    std::vector<std::uint32_t>().swap(processIds_);
    MeasureRecords();
    // The files of processes that have ended close here.
    kept_.swap(nextKept_);
    nextKept_.clear();
  } catch (const ScanFailure& failure) {
    ReleaseSnapshot();
    DropKeptFiles();
    return failure.status;
  } catch (const std::bad_alloc&) {
    failedError_ = ENOMEM;
    ReleaseSnapshot();
    DropKeptFiles();
    throw;
  } catch (const std::length_error&) {
    failedReason_ = "more processes than one snapshot can hold";
    ReleaseSnapshot();
    DropKeptFiles();
    throw;
  }
  hasSnapshot_ = true;
  return kStatusSuccess;
}

void ProcSnapshotSource::ReleaseSnapshot() {
  hasSnapshot_ = false;
  snapshotLength_ = 0;
  if (!namePool_.empty()) lastNamePoolLength_ = namePool_.size();
  std::vector<std::uint32_t>().swap(processIds_);
  std::vector<Entry>().swap(entries_);
  std::u16string().swap(namePool_);
}

void ProcSnapshotSource::OpenRoot() {
  FileDescriptor root(
      files_->OpenAt(AT_FDCWD, procRoot_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.IsOpen()) FailScan("", errno);
  // An empty directory where /proc is not mounted would read as a machine
  // with no processes.
  if (!files_->IsProcFileSystem(root.get())) FailScan("", "not a proc file system");
  root_ = std::move(root);
  keepFiles_ = files_->KeptFilesReadCurrent();
}

void ProcSnapshotSource::ListProcessIds() {
  if (::lseek(root_.get(), 0, SEEK_SET) != 0) FailScan("", errno);
  directoryBuffer_.resize(kDirectoryBufferLength);
  processIds_.clear();
  // As many as the last scan found, and a little more.
  processIds_.reserve(lastProcessCount_ + lastProcessCount_ / 16);
  while (true) {
    const ssize_t got = ::getdents64(root_.get(), directoryBuffer_.data(), directoryBuffer_.size());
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
}

void ProcSnapshotSource::AddIdleEntry() {
  Entry& idle = entries_.emplace_back(Entry{});
  idle.threadCount = parameters_.onlineCpus;
  std::array<char, kStatCapacity> text;
  const auto firstLineRead = [](std::string_view read) {
    return read.find('\n') != std::string_view::npos;
  };
  const FileDescriptor file = OpenUnderRoot("stat");
  // A /proc mounted with subset=pid has no `stat`, and the processes are
  // all there: the idle time is then unknown, and left at 0.
  if (!file.IsOpen() && (errno == ENOENT || errno == EACCES || errno == EPERM)) return;
  if (!file.IsOpen()) FailScan("stat", errno);
  const ReadResult read = ReadOpenFile(*files_, file.get(), text, firstLineRead);
  if (read.error != 0) FailScan("stat", read.error);
  const std::optional<std::uint64_t> idleTicks =
      ParseIdleTicks(std::string_view(text.data(), read.length));
  if (!idleTicks) FailScan("stat", kNotKernelFormat);
  idle.userTime = TicksToHundredNanoseconds(*idleTicks, parameters_.clockTicksPerSecond);
}

void ProcSnapshotSource::AddProcessEntry(std::uint32_t processId) {
  KeptFiles files;
  files.processId = processId;
  // Both lists ascend, so the last scan's files of this process, if any, are
  // at the cursor or after it.
  while (keptCursor_ < kept_.size() && kept_[keptCursor_].processId < processId) ++keptCursor_;
  if (keptCursor_ < kept_.size() && kept_[keptCursor_].processId == processId) {
    files.stat = std::move(kept_[keptCursor_].stat);
    files.statm = std::move(kept_[keptCursor_].statm);
  }

  const ProcessPath statPath(processId, "stat");
  const ProcessPath statmPath(processId, "statm");
  std::array<char, kStatCapacity> line;
  // The line is complete once it ends in its newline; that saves the read
  // that would only report the end of the file.
  const auto lineRead = [](std::string_view read) { return read.back() == '\n'; };
  const std::optional<std::size_t> length =
      ReadKeptFile(files.stat, statPath.c_str(), line, lineRead);
  if (!length) return;
  // The kernel writes every `stat` line whole and in this form: one that is
  // not is no snapshot to trust.
  const std::optional<StatFields> fields =
      *length == line.size() ? std::nullopt
                             : ParseStatLine(std::string_view(line.data(), *length), processId);
  if (!fields) FailScan(statPath.c_str(), kNotKernelFormat);

  std::array<char, 128> memory;
  const std::optional<std::size_t> memoryLength =
      ReadKeptFile(files.statm, statmPath.c_str(), memory, lineRead);
  if (!memoryLength) return;
  const std::optional<std::uint64_t> residentPages =
      ParseResidentPages(std::string_view(memory.data(), *memoryLength));
  if (!residentPages) FailScan(statmPath.c_str(), kNotKernelFormat);
  if (files.stat.IsOpen() && files.statm.IsOpen() && nextKept_.size() < keptLimit_) {
    nextKept_.push_back(std::move(files));
  }

  Entry entry{};
  entry.processId = processId;
  entry.threadCount = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(fields->threadCount, std::numeric_limits<std::uint32_t>::max()));
  entry.userTime = TicksToHundredNanoseconds(fields->userTicks, parameters_.clockTicksPerSecond);
  entry.kernelTime =
      TicksToHundredNanoseconds(fields->kernelTicks, parameters_.clockTicksPerSecond);
  entry.workingSetSize = SaturatedProduct(*residentPages, parameters_.pageSize);

  std::string_view name = fields->shortName;
  if (name.empty()) {
    name = ResolveEmptyName(processId);
  } else if (name.size() == kCutShortNameLength && (fields->flags & kKernelThreadFlag) == 0) {
    name = ResolveCutName(processId, name);
  }
  AppendName(entry, name);
  entries_.push_back(entry);
}

template <typename Stop>
std::optional<std::size_t> ProcSnapshotSource::ReadKeptFile(FileDescriptor& kept, const char* path,
                                                            std::span<char> buffer, Stop stop) {
  if (kept.IsOpen()) {
    const ReadResult result = ReadOpenFile(*files_, kept.get(), buffer, stop);
    if (result.error != ESRCH) return ProcessFileLength(result, path);
    // The process has ended; its PID may already be a new process's.
    kept.Reset();
  }
  return ReadUnderRoot(path, buffer, stop, kept);
}

template <typename Stop>
std::optional<std::size_t> ProcSnapshotSource::ReadUnderRoot(const char* path,
                                                             std::span<char> buffer, Stop stop,
                                                             FileDescriptor& opened) {
  opened = OpenUnderRoot(path);
  if (!opened.IsOpen()) return ProcessFileLength({.error = errno}, path);
  return ProcessFileLength(ReadOpenFile(*files_, opened.get(), buffer, stop), path);
}

std::optional<std::size_t> ProcSnapshotSource::ProcessFileLength(const ReadResult& result,
                                                                 const char* path) {
  if (result.error == 0) return result.length;
  if (LeavesProcessOut(result.error)) return std::nullopt;
  FailScan(path, result.error);
}

void ProcSnapshotSource::FailScan(std::string_view file, int error) {
  failedFile_ = file;
  failedError_ = error;
  failedReason_ = {};
  throw ScanFailure{StatusForError(error)};
}

void ProcSnapshotSource::FailScan(std::string_view file, std::string_view reason) {
  failedFile_ = file;
  failedError_ = 0;
  failedReason_ = reason;
  throw ScanFailure{kStatusUnsuccessful};
}

std::u16string ProcSnapshotSource::FailureText() const {
  if (failedError_ == 0 && failedReason_.empty()) return {};
  std::string path = procRoot_;
  if (!failedFile_.empty()) path.append("/").append(failedFile_);
  return Utf8ToUtf16(path) + u": " +
         (failedError_ != 0 ? SystemErrorText(failedError_) : Utf8ToUtf16(failedReason_));
}

FileDescriptor ProcSnapshotSource::OpenUnderRoot(const char* path) {
  FileDescriptor opened(files_->OpenAt(root_.get(), path, O_RDONLY | O_CLOEXEC));
  if (!opened.IsOpen() && (errno == EMFILE || errno == ENFILE) && HoldsKeptFiles()) {
    // The kept files must never be what fails a scan: give them all back
    // and try again.
    DropKeptFiles();
    opened = FileDescriptor(files_->OpenAt(root_.get(), path, O_RDONLY | O_CLOEXEC));
  }
  return opened;
}

bool ProcSnapshotSource::HoldsKeptFiles() const {
  return !kept_.empty() || !nextKept_.empty();
}

void ProcSnapshotSource::DropKeptFiles() {
  // Closing them all, and keeping none for the rest of this scan.
  kept_.clear();
  nextKept_.clear();
  keptCursor_ = 0;
  keptLimit_ = 0;
}

std::string_view ProcSnapshotSource::ResolveCutName(std::uint32_t processId,
                                                    std::string_view shortName) {
  const std::string_view argv0Name = BaseName(ReadArgv0(processId));
  if (argv0Name.starts_with(shortName)) return argv0Name;
  // A program may rewrite its argv (servers name their workers so); the
  // `exe` link still names the binary.
  const std::string_view exeName = ReadExeBaseName(processId);
  if (exeName.starts_with(shortName)) return exeName;
  return shortName;
}

std::string_view ProcSnapshotSource::ResolveEmptyName(std::uint32_t processId) {
  if (const std::string_view exeName = ReadExeBaseName(processId); !exeName.empty()) {
    return exeName;
  }
  if (const std::string_view argv0Name = BaseName(ReadArgv0(processId)); !argv0Name.empty()) {
    return argv0Name;
  }
  return kUnreadableName;
}

std::string_view ProcSnapshotSource::ReadArgv0(std::uint32_t processId) {
  nameScratch_.resize(kNameSourceCapacity);
  const auto argv0Read = [](std::string_view read) {
    return read.find('\0') != std::string_view::npos;
  };
  // No command line (a kernel thread, a zombie, or a process still inside
  // exec): no argv[0].
  // A completion only: whatever keeps it from being read, the row keeps
  // the kernel's name.
  const FileDescriptor file = OpenUnderRoot(ProcessPath(processId, "cmdline").c_str());
  if (!file.IsOpen()) return {};
  const ReadResult read = ReadOpenFile(*files_, file.get(), nameScratch_, argv0Read);
  if (read.error != 0) return {};
  const std::string_view commandLine(nameScratch_.data(), read.length);
  const std::size_t argv0End = commandLine.find('\0');
  // An argv[0] that fills the whole buffer may go on beyond it: not a name.
  if (argv0End == std::string_view::npos && read.length == nameScratch_.size()) return {};
  return commandLine.substr(0, argv0End);
}

std::string_view ProcSnapshotSource::ReadExeBaseName(std::uint32_t processId) {
  // One byte more, for the NUL a stat of the target needs.
  linkScratch_.resize(kNameSourceCapacity + 1);
  const ProcessPath exePath(processId, "exe");
  // The link needs ptrace rights over the process, so it often fails for
  // other users' processes; kernel threads and zombies have none; a
  // program run from a directory deeper than PATH_MAX has one that cannot
  // be read (ENAMETOOLONG). Whatever the error, it only costs the name.
  const ssize_t linkLength =
      files_->ReadLinkAt(root_.get(), exePath.c_str(), linkScratch_.data(), kNameSourceCapacity);
  if (linkLength <= 0 || static_cast<std::size_t>(linkLength) == kNameSourceCapacity) return {};
  std::string_view target(linkScratch_.data(), static_cast<std::size_t>(linkLength));
  if (target.ends_with(kDeletedSuffix)) {
    // The kernel marks a replaced binary so, but a file may also be named
    // so: the suffix is the name's own when the target path is the very
    // file the process runs.
    linkScratch_[target.size()] = '\0';
    struct stat named {};
    struct stat running {};
    const bool sameFile = files_->StatAt(AT_FDCWD, linkScratch_.data(), &named) == 0 &&
                          files_->StatAt(root_.get(), exePath.c_str(), &running) == 0 &&
                          named.st_dev == running.st_dev && named.st_ino == running.st_ino;
    if (!sameFile) target.remove_suffix(kDeletedSuffix.size());
  }
  return BaseName(target);
}

void ProcSnapshotSource::AppendName(Entry& entry, std::string_view utf8Name) {
  const std::size_t start = namePool_.size();
  AppendUtf8AsUtf16(utf8Name, namePool_);
  // Each name is at most kNameSourceCapacity units, and the records' total
  // length is held to 32 bits (MeasureRecords), so the pool's stays far
  // below this; a pool beyond it is no snapshot the query could report.
  if (namePool_.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("process names longer than 4 Gi units");
  }
  entry.nameStart = static_cast<std::uint32_t>(start);
  entry.nameLength = static_cast<std::uint32_t>(namePool_.size() - start);
}

void ProcSnapshotSource::MeasureRecords() {
  std::size_t total = 0;
  for (const Entry& entry : entries_) total += RecordLength(entry.nameLength);
  // The query reports lengths in 32 bits.
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("process snapshot longer than 4 GiB");
  }
  snapshotLength_ = total;
  lastProcessCount_ = entries_.size();
}

void ProcSnapshotSource::CopySnapshotTo(std::byte* destination) const {
  if (!hasSnapshot_) return;
  // The caller's buffer holds anything: padding and unused fields are zero.
  std::memset(destination, 0, snapshotLength_);
  const auto base = reinterpret_cast<std::uintptr_t>(destination);
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    std::byte* record = destination + cursor;
    const std::size_t length = RecordLength(entry.nameLength);
    const bool last = i + 1 == entries_.size();
    StoreLittleEndian<std::uint32_t>(record + kLayout.nextEntryOffset,
                                     last ? 0 : static_cast<std::uint32_t>(length));
    StoreLittleEndian<std::uint32_t>(record + kLayout.threadCount, entry.threadCount);
    StoreLittleEndian<std::int64_t>(record + kLayout.userTime, entry.userTime);
    StoreLittleEndian<std::int64_t>(record + kLayout.kernelTime, entry.kernelTime);
    StoreLittleEndian<std::uint64_t>(record + kLayout.processId, entry.processId);
    StoreLittleEndian<std::uint64_t>(record + kLayout.workingSetSize, entry.workingSetSize);
    if (entry.nameLength != 0) {
      const auto nameBytes = static_cast<std::uint16_t>(entry.nameLength * sizeof(char16_t));
      // The counted string: Length, MaximumLength (with the NUL), then the
      // text's address, just after the record's fixed part.
      StoreLittleEndian<std::uint16_t>(record + kLayout.nameLength, nameBytes);
      StoreLittleEndian<std::uint16_t>(record + kLayout.nameLength + 2,
                                       static_cast<std::uint16_t>(nameBytes + sizeof(char16_t)));
      StoreLittleEndian<std::uint64_t>(record + kLayout.nameAddress,
                                       base + cursor + kLayout.recordLength);
      std::byte* text = record + kLayout.recordLength;
      for (std::size_t unit = 0; unit < entry.nameLength; ++unit) {
        StoreLittleEndian<char16_t>(text + unit * sizeof(char16_t),
                                    namePool_[entry.nameStart + unit]);
      }
    }
    cursor += length;
  }
}

}  // namespace proclist
