#include "common/sleeping_processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace proclist::bench {
namespace {

// The group to kill from a signal handler or at exit: 0 when none is alive.
std::atomic<pid_t> liveGroup{0};

void KillLiveGroup() {
  const pid_t group = liveGroup.exchange(0);
  if (group > 0) ::kill(-group, SIGKILL);
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Kills the children, then dies of the same signal. Only async-signal-safe
// calls; the children are reaped by init once the bench is gone.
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

std::size_t ReadNumber(const char* path, std::size_t fallback) {
  std::ifstream file(path);
  std::size_t value = 0;
  return file >> value ? value : fallback;
}

[[noreturn]] void Sleep(pid_t parent, unsigned lifetimeSeconds) {
  for (const int signal : kEndSignals) ::signal(signal, SIG_DFL);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(0);  // the bench died before the line above
  ::prctl(PR_SET_NAME, "bench-sleeper");
  ::alarm(lifetimeSeconds);
  while (true) ::pause();
}

}  // namespace

std::size_t CountProcesses() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') ++count;
  }
  ::closedir(proc);
  return count;
}

SleepingProcesses::SleepingProcesses(std::size_t requested, unsigned lifetimeSeconds) {
  if (requested == 0) return;
  // Headroom for everything else on the machine: at most half of the free
  // PIDs, and a thousand processes below the user's limit.
  const std::size_t present = CountProcesses();
  const std::size_t pidMax = ReadNumber("/proc/sys/kernel/pid_max", 32768);
  rlimit limit{};
  ::getrlimit(RLIMIT_NPROC, &limit);
  std::size_t cap = pidMax > present ? (pidMax - present) / 2 : 0;
  capReason_ = "pid_max";
  if (limit.rlim_cur != RLIM_INFINITY) {
    const auto userCap = limit.rlim_cur > present + 1000 ? limit.rlim_cur - present - 1000 : 0;
    if (userCap < cap) {
      cap = userCap;
      capReason_ = "ulimit -u";
    }
  }
  const std::size_t count = std::min(requested, cap);
  if (count == requested) capReason_.clear();

  InstallCleanup();
  const pid_t parent = ::getpid();
  for (std::size_t i = 0; i < count; ++i) {
    const pid_t child = ::fork();
    if (child < 0) {
      capReason_ = "fork failed";
      break;
    }
    if (child == 0) {
      ::setpgid(0, group_);  // the first child leads the group
      Sleep(parent, lifetimeSeconds);
    }
    // Set on both sides, so the group is right whichever runs first.
    if (group_ == 0) {
      group_ = child;
      ::setpgid(child, child);
      liveGroup = group_;
    } else {
      ::setpgid(child, group_);
    }
    ++count_;
  }
}

SleepingProcesses::~SleepingProcesses() {
  EndAll();
}

void SleepingProcesses::EndAll() {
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
  group_ = 0;
  count_ = 0;
}

}  // namespace proclist::bench
