#include "common/foreign_processes.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/sleeping_processes.h"

namespace proclist::bench {
namespace {

constexpr std::size_t kDeepLevels = 1990;
// The kernel follows at most 40 symlinks in one lookup: the directory's
// link and 39 in the chain.
constexpr int kChainLinks = 39;
// A symlink's text and a path can be at most this long.
constexpr std::size_t kLongestPath = 4095;
constexpr uid_t kNobodyId = 65534;

constexpr const char* kPlainName = "prog_x";
constexpr const char* kLongName = "prog_x_long_name";
constexpr const char* kSuffixedName = "prog_x (deleted)";
// Not a completion of the cut short name "prog_x (deleted": a viewer must
// look further, at the exe link.
constexpr const char* kForeignArgv0 = "sleeper";

// The group to kill from a signal handler or at exit: 0 when none is alive.
std::atomic<pid_t> liveGroup{0};

void KillLiveGroup() {
  const pid_t group = liveGroup.exchange(0);
  if (group > 0) ::kill(-group, SIGKILL);
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only async-signal-safe calls; the children are reaped by init once the
// benchmark is gone, and the watcher removes the scratch directory.
void OnEndSignal(int signal) {
  KillLiveGroup();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void InstallCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(KillLiveGroup);
  for (const int signal : kEndSignals) {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

[[noreturn]] void Fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot read " + path, errno);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string IdleProgramPath() {
  std::array<char, 4096> self{};
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) Fail("cannot read /proc/self/exe", errno);
  std::string path(self.data(), static_cast<std::size_t>(length));
  path.erase(path.rfind('/') + 1);
  return path + "bench_idle";
}

std::size_t ReadNumber(const char* path, std::size_t fallback) {
  std::ifstream file(path);
  std::size_t value = 0;
  return file >> value ? value : fallback;
}

int OpenDirectory(int at, const char* name) {
  const int directory = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) Fail(std::string("cannot open ") + name, errno);
  return directory;
}

void MakeDirectory(int at, const char* name) {
  if (::mkdirat(at, name, 0755) != 0) Fail(std::string("cannot make ") + name, errno);
  // Whatever the umask: the other user must enter it.
  const int directory = OpenDirectory(at, name);
  ::fchmod(directory, 0755);
  ::close(directory);
}

// Watches the benchmark from a session of its own (no terminal's or
// driver's signal to its group reaches it): once the pipe's other end is
// closed, however the benchmark ended, it removes the scratch directory.
[[noreturn]] void Watch(int pipe, const std::string& scratch) {
  for (const int signal : kEndSignals) ::signal(signal, SIG_IGN);
  ::setsid();
  ::prctl(PR_SET_NAME, "bench-cleanup");
  // Holds no pipe of whoever started the benchmark.
  const int null = ::open("/dev/null", O_RDWR);
  for (int standard = 0; standard < 3; ++standard) ::dup2(null, standard);
  char byte = 0;
  while (true) {
    const ssize_t got = ::read(pipe, &byte, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  // rm walks a tree of any depth; the path is the benchmark's own mkdtemp.
  ::execl("/bin/rm", "rm", "-rf", "--", scratch.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

std::string_view ShapeName(ForeignProcesses::Shape shape) {
  switch (shape) {
    case ForeignProcesses::Shape::kPlain:
      return "plain";
    case ForeignProcesses::Shape::kCutName:
      return "cut_name";
    case ForeignProcesses::Shape::kSymlinkChain:
      return "symlink_chain";
    case ForeignProcesses::Shape::kDeepDirectory:
      return "deep_directory";
  }
  return "?";
}

ForeignProcesses::ForeignProcesses(unsigned lifetimeSeconds) : lifetime_(lifetimeSeconds) {
  program_ = ReadWhole(IdleProgramPath());
  uid_ = ::geteuid();
  gid_ = ::getegid();
  if (uid_ == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    uid_ = nobody != nullptr ? nobody->pw_uid : kNobodyId;
    gid_ = nobody != nullptr ? nobody->pw_gid : kNobodyId;
  }
  // Short, fixed, so that the deep directory's exe link fits PATH_MAX.
  std::array<char, 32> scratch{};
  std::snprintf(scratch.data(), scratch.size(), "/tmp/plfXXXXXX");
  if (::mkdtemp(scratch.data()) == nullptr) Fail("cannot make a scratch directory", errno);
  scratch_ = scratch.data();
  ::chmod(scratch_.c_str(), 0755);

  std::array<int, 2> pipe{};
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0) Fail("pipe", errno);
  watcher_ = ::fork();
  if (watcher_ < 0) Fail("fork", errno);
  if (watcher_ == 0) {
    ::close(pipe[1]);
    Watch(pipe[0], scratch_);
  }
  ::close(pipe[0]);
  watcherPipe_ = pipe[1];

  scratchDirectory_ = OpenDirectory(AT_FDCWD, scratch_.c_str());
  MakeDirectory(scratchDirectory_, "plain");
  const int plain = OpenDirectory(scratchDirectory_, "plain");
  PlaceProgram(plain, kPlainName);
  PlaceProgram(plain, kLongName);
  ::close(plain);
  MakeSymlinkChain();
  MakeDeepDirectory();
}

ForeignProcesses::~ForeignProcesses() {
  EndAll();
  if (deepDirectory_ >= 0) ::close(deepDirectory_);
  if (scratchDirectory_ >= 0) ::close(scratchDirectory_);
  ::close(watcherPipe_);
  // The scratch directory is gone when the object is.
  while (::waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void ForeignProcesses::PlaceProgram(int directory, const char* name) {
  const int file = ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  if (file < 0) Fail(std::string("cannot make ") + name, errno);
  std::size_t written = 0;
  while (written < program_.size()) {
    const ssize_t done = ::write(file, program_.data() + written, program_.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(std::string("cannot write ") + name, errno);
    written += static_cast<std::size_t>(done);
  }
  ::fchmod(file, 0755);
  ::close(file);
}

void ForeignProcesses::MakeSymlinkChain() {
  MakeDirectory(scratchDirectory_, "s");
  MakeDirectory(scratchDirectory_, "c");
  const int chain = OpenDirectory(scratchDirectory_, "c");
  // Each text, read from "c", climbs to the scratch directory and goes in
  // and out of "s" as often as fits, then names the next link; the last
  // ends in "s", where the file is not.
  for (int link = 1; link <= kChainLinks; ++link) {
    const std::string next = link < kChainLinks ? "c/l" + std::to_string(link + 1) : "s";
    std::string text = "../";
    while (text.size() + 5 + next.size() <= kLongestPath) text += "s/../";
    text += next;
    if (::symlinkat(text.c_str(), chain, ("l" + std::to_string(link)).c_str()) != 0) {
      Fail("cannot make the symlink chain", errno);
    }
  }
  ::close(chain);
}

void ForeignProcesses::MakeDeepDirectory() {
  if (scratch_.size() + 2 * kDeepLevels + 1 + std::strlen(kSuffixedName) > kLongestPath) {
    throw std::runtime_error("the scratch directory's path is too long for the deep directory");
  }
  int directory = ::dup(scratchDirectory_);
  for (std::size_t level = 0; level < kDeepLevels; ++level) {
    if (::mkdirat(directory, "e", 0755) != 0) Fail("cannot make the deep directory", errno);
    const int deeper = OpenDirectory(directory, "e");
    ::fchmod(deeper, 0755);
    ::close(directory);
    directory = deeper;
  }
  PlaceProgram(directory, kSuffixedName);
  deepDirectory_ = directory;
}

void ForeignProcesses::ReplaceDirectoryByChain() {
  const int directory = OpenDirectory(scratchDirectory_, "d");
  ::unlinkat(directory, kSuffixedName, 0);
  ::close(directory);
  if (::unlinkat(scratchDirectory_, "d", AT_REMOVEDIR) != 0 ||
      ::symlinkat("c/l1", scratchDirectory_, "d") != 0) {
    Fail("cannot replace the directory by the symlink chain", errno);
  }
}

void ForeignProcesses::Start(Shape shape, std::size_t count) {
  EndAll();
  shape_ = shape;
  // Headroom for everything else on the machine, as for the sleeping
  // processes: at most half of the free PIDs, a thousand below the limit.
  const std::size_t present = CountProcesses();
  const std::size_t pidMax = ReadNumber("/proc/sys/kernel/pid_max", 32768);
  std::size_t cap = pidMax > present ? (pidMax - present) / 2 : 0;
  capReason_ = "pid_max";
  rlimit limit{};
  ::getrlimit(RLIMIT_NPROC, &limit);
  if (limit.rlim_cur != RLIM_INFINITY) {
    const auto userCap = limit.rlim_cur > present + 1000 ? limit.rlim_cur - present - 1000 : 0;
    if (userCap < cap) {
      cap = userCap;
      capReason_ = "ulimit -u";
    }
  }
  if (count <= cap) capReason_.clear();
  count = std::min(count, cap);

  int directory = -1;
  const char* program = kSuffixedName;
  const char* argv0 = kForeignArgv0;
  switch (shape) {
    case Shape::kPlain:
      directory = OpenDirectory(scratchDirectory_, "plain");
      program = kPlainName;
      argv0 = kPlainName;
      break;
    case Shape::kCutName:
      directory = OpenDirectory(scratchDirectory_, "plain");
      program = kLongName;
      argv0 = kLongName;
      break;
    case Shape::kSymlinkChain:
      // The last population's chain goes; a fresh copy in a real directory.
      ::unlinkat(scratchDirectory_, "d", 0);
      MakeDirectory(scratchDirectory_, "d");
      directory = OpenDirectory(scratchDirectory_, "d");
      PlaceProgram(directory, kSuffixedName);
      break;
    case Shape::kDeepDirectory:
      directory = ::dup(deepDirectory_);
      break;
  }
  // Everything the children need, made before the first fork.
  const std::string path = std::string("./") + program;
  const std::string lifetime = std::to_string(lifetime_);
  std::array<char*, 3> argv = {const_cast<char*>(argv0), const_cast<char*>(lifetime.c_str()),
                               nullptr};
  std::array<char*, 1> environment = {nullptr};
  // Closed in each child by its exec; a child that cannot exec writes why.
  std::array<int, 2> report{};
  if (::pipe2(report.data(), O_CLOEXEC) != 0) Fail("pipe", errno);

  InstallCleanup();
  const pid_t parent = ::getpid();
  const bool root = ::geteuid() == 0;
  int startError = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const pid_t child = ::fork();
    if (child < 0) {
      startError = errno;
      break;
    }
    if (child == 0) {
      for (const int signal : kEndSignals) ::signal(signal, SIG_DFL);
      ::setpgid(0, group_);  // the first child leads the group
      int error = 0;
      if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(gid_, gid_, gid_) != 0 ||
                   ::setresuid(uid_, uid_, uid_) != 0)) {
        error = errno;
      }
      // After the uid change, which clears it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(0);  // the benchmark died before the line above
      if (error == 0 && ::fchdir(directory) == 0) {
        ::execve(path.c_str(), argv.data(), environment.data());
      }
      if (error == 0) error = errno;
      (void)!::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    // Set on both sides, so the group is right whichever runs first.
    if (group_ == 0) {
      group_ = first_ = child;
      ::setpgid(child, child);
      liveGroup = group_;
    } else {
      ::setpgid(child, group_);
    }
    processes_.push_back(child);
    ++count_;
  }
  ::close(report[1]);
  ::close(directory);
  // The end of input once every child has executed its program or failed.
  int childError = 0;
  while (true) {
    const ssize_t got = ::read(report[0], &childError, sizeof childError);
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  ::close(report[0]);
  if (startError != 0) Fail("fork", startError);
  if (childError != 0) Fail("a foreign process could not start", childError);
  if (shape == Shape::kSymlinkChain) ReplaceDirectoryByChain();
}

void ForeignProcesses::EndAll() {
  if (group_ == 0) return;
  liveGroup = 0;
  ::kill(-group_, SIGKILL);
  for (std::size_t reaped = 0; reaped < count_;) {
    const pid_t pid = ::waitpid(-group_, nullptr, 0);
    if (pid > 0) {
      ++reaped;
    } else if (errno != EINTR) {
      break;  // none left in the group
    }
  }
  group_ = first_ = 0;
  count_ = 0;
  processes_.clear();
}

std::string ForeignProcesses::ExeLinkText() const {
  if (first_ == 0) return {};
  std::array<char, 4096> text{};
  const std::string link = "/proc/" + std::to_string(first_) + "/exe";
  const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
  return length > 0 ? std::string(text.data(), static_cast<std::size_t>(length)) : std::string();
}

double ForeignProcesses::TextLookupMicroseconds() const {
  const std::string text = ExeLinkText();
  if (text.empty()) return 0;
  struct stat named {};
  const auto start = std::chrono::steady_clock::now();
  ::stat(text.c_str(), &named);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace proclist::bench
