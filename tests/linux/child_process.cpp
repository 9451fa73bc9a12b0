/*
 * Starts real processes for tests, by spawning a program or forking the test, and builds a
 * directory chain through descriptors. When a system call fails, the constructors leave that in
 * the object's state (a pid of -1, ready_ or made_ false), so a test checks it first. The
 * destructors kill and then reap, so no child is left running or as a zombie.
 */
#include "child_process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

// The header writes the limit out as a number; the build stops here if it differs from the
// system's.
static_assert(proclist::testing::DeepDirectory::kPathMax == PATH_MAX);

extern char** environ;

namespace proclist::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::string& argv0,
                           int workingDirectory) {
  std::string arg0 = argv0;
  std::string arg1 = "1000";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return;
  // The directory change runs in the child before exec, which is why a relative program is found
  // from there. A negative descriptor adds no action.
  const bool prepared = workingDirectory < 0 ||
                        ::posix_spawn_file_actions_addfchdir_np(&actions, workingDirectory) == 0;
  if (!prepared || ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
    // After a failed spawn the pid's content is unspecified, so it is set back to the value the
    // destructor skips.
    pid_ = -1;
  }
  ::posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // The guard matters: kill with -1 would signal every process the test may signal, and with 0 its
  // own process group.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool ChildProcess::WaitUntilExecComplete() const {
  const std::string path = "/proc/" + std::to_string(pid_) + "/cmdline";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream cmdline(path, std::ios::binary);
    // One readable byte is enough, since the file reads as empty until argv is in place. The file
    // is opened anew each round because a stream that met its end stays there.
    if (cmdline.get() != std::ifstream::traits_type::eof()) return true;
    std::this_thread::yield();
  }
  return false;
}

ForkedChild::ForkedChild(const std::string& shortName, std::size_t touchedBytes) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_NAME, shortName.c_str(), 0, 0, 0);
    if (touchedBytes > 0) {
      void* memory =
          ::mmap(nullptr, touchedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      // _exit skips the exit handlers and stream buffers copied from the test, which would
      // otherwise run or be flushed twice.
      if (memory == MAP_FAILED) ::_exit(1);
      // Anonymous pages take up memory only once written, so filling them is what makes them
      // resident.
      std::memset(memory, 0x5A, touchedBytes);
    }
    const char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    while (true) ::pause();
  }
  ::close(ready[1]);
  // Ready once the child has written its byte: bounded, it may have failed.
  pollfd wait{.fd = ready[0], .events = POLLIN, .revents = 0};
  char byte = 0;
  // If the child dies early, its end of the pipe closes and poll returns at once, but read then
  // gives 0 and ready_ stays false.
  ready_ = pid_ > 0 && ::poll(&wait, 1, 10'000) == 1 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
}

ForkedChild::~ForkedChild() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

namespace {

// Copies the open file `from` into a new executable file `name` in `directory`.
bool CopyProgram(int from, int directory, const std::string& name) {
  struct stat source {};
  if (::fstat(from, &source) != 0) return false;
  const FileDescriptor to(
      ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
  if (!to.IsOpen()) return false;
  // sendfile advances `copied` itself and may send less than asked, hence the loop. A return of 0,
  // as when the source shrank, counts as failure instead of looping forever.
  for (off_t copied = 0; copied < source.st_size;) {
    const ssize_t sent =
        ::sendfile(to.get(), from, &copied, static_cast<std::size_t>(source.st_size - copied));
    if (sent <= 0) return false;
  }
  return true;  // closed here: a file open for writing cannot be run
}

}  // namespace

DeepDirectory::DeepDirectory(const std::filesystem::path& base,
                             const std::filesystem::path& program, const std::string& programName,
                             std::size_t minimumLength)
    : levelName_(200, 'd'), programName_(programName) {
  levels_.emplace_back(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!levels_.back().IsOpen()) return;
  pathLength_ = base.string().size();
  // Each level adds 201 bytes, a slash and 200 letters: from a base of 8 bytes, 20 levels give
  // 4028 and the 21st gives 4229, past 4096.
  while (pathLength_ <= minimumLength) {
    if (::mkdirat(levels_.back().get(), levelName_.c_str(), 0700) != 0) return;
    FileDescriptor next(
        ::openat(levels_.back().get(), levelName_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next.IsOpen()) return;
    levels_.push_back(std::move(next));
    pathLength_ += 1 + levelName_.size();
  }
  const FileDescriptor source(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  made_ = source.IsOpen() && CopyProgram(source.get(), deepest(), programName_);
}

bool DeepDirectory::RemoveProgram() const {
  return made_ && ::unlinkat(deepest(), programName_.c_str(), 0) == 0;
}

DeepDirectory::~DeepDirectory() {
  if (levels_.empty()) return;
  ::unlinkat(levels_.back().get(), programName_.c_str(), 0);
  // Only an empty directory can be removed, so this goes from the bottom up: dropping the last
  // descriptor makes its parent the last, and the child is removed by name from there. The base
  // stays.
  while (levels_.size() > 1) {
    levels_.pop_back();
    ::unlinkat(levels_.back().get(), levelName_.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace proclist::testing
