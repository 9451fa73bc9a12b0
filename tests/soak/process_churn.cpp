#include "process_churn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

extern char** environ;

namespace proclist::soak {
namespace {

constexpr int kTicksPerSecond = 100;

std::system_error LastError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

// Reaps every child that has ended, without waiting for the others.
void ReapEnded() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

}  // namespace

ProcessChurn::ProcessChurn(ChurnLimits limits) {
  void* memory =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw LastError("mmap");
  shared_ = std::construct_at(static_cast<Shared*>(memory));

  int stopPipe[2];
  if (pipe2(stopPipe, O_CLOEXEC) != 0) {
    munmap(shared_, sizeof(Shared));
    throw LastError("pipe2");
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(stopPipe[1]);
    // The spawner must not outlive the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    setpgid(0, 0);
    RunSpawner(limits, stopPipe[0], *shared_);
  }
  close(stopPipe[0]);
  if (pid < 0) {
    close(stopPipe[1]);
    munmap(shared_, sizeof(Shared));
    throw LastError("fork");
  }
  // Both sides set the group, so it is in place whichever runs first.
  setpgid(pid, pid);
  spawner_ = pid;
  stopFd_ = stopPipe[1];
}

ProcessChurn::~ProcessChurn() {
  if (spawner_ > 0) KillAndReap();
  if (stopFd_ >= 0) close(stopFd_);
  munmap(shared_, sizeof(Shared));
}

int ProcessChurn::Started() const {
  return shared_->started.load();
}

int ProcessChurn::Failures() const {
  return shared_->failures.load();
}

bool ProcessChurn::Stop() {
  if (spawner_ <= 0) return false;
  close(stopFd_);
  stopFd_ = -1;
  int status = 0;
  pid_t ended = -1;
  do {
    ended = waitpid(spawner_, &status, 0);
  } while (ended < 0 && errno == EINTR);
  spawner_ = -1;
  return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ProcessChurn::KillAndReap() {
  // The spawner leads the group, so the group exists while it is unreaped.
  kill(-spawner_, SIGKILL);
  while (waitpid(spawner_, nullptr, 0) < 0 && errno == EINTR) {
  }
  spawner_ = -1;
}

void ProcessChurn::RunSpawner(ChurnLimits limits, int stopFd, Shared& shared) {
  // A last bound, should the spawner itself be starved of its ticks.
  alarm(static_cast<unsigned>(limits.maxTime.count()) + 30);
  const auto deadline = std::chrono::steady_clock::now() + limits.maxTime;
  const int perTick = limits.processesPerSecond / kTicksPerSecond > 0
                          ? limits.processesPerSecond / kTicksPerSecond
                          : 1;
  char trueName[] = "true";
  char sleepName[] = "sleep";
  char sleepTime[] = "0.01";
  char* const trueArgs[] = {trueName, nullptr};
  char* const sleepArgs[] = {sleepName, sleepTime, nullptr};

  int started = 0;
  while (started < limits.maxProcesses && std::chrono::steady_clock::now() < deadline) {
    pollfd stop{.fd = stopFd, .events = POLLIN, .revents = 0};
    // Readable (at end of file) once the test closes its end.
    if (poll(&stop, 1, 1000 / kTicksPerSecond) > 0) break;
    for (int i = 0; i < perTick && started < limits.maxProcesses; ++i) {
      const bool quick = started % 2 == 0;
      pid_t child = -1;
      if (posix_spawn(&child, quick ? "/bin/true" : "/bin/sleep", nullptr, nullptr,
                      quick ? trueArgs : sleepArgs, environ) == 0) {
        shared.started.store(++started);
      } else {
        shared.failures.fetch_add(1);
      }
    }
    ReapEnded();
  }
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
  _exit(0);
}

}  // namespace proclist::soak
