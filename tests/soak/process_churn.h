// A steady churn of short-lived processes, for tests that read the process
// table while it changes under them.
//
// A spawner child, in a process group of its own, starts processes at a set
// rate (alternately /bin/true, which ends at once, and /bin/sleep 0.01) and
// reaps them as they end. It stops when told, after a number of processes,
// or after a time, whichever comes first, and dies with the test process.
// Destroying the churn without Stop() kills the whole group and reaps the
// spawner, so no exit path of a test leaves a process behind.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>

namespace proclist::soak {

struct ChurnLimits {
  int processesPerSecond = 300;
  int maxProcesses = 10'000;
  std::chrono::seconds maxTime{60};
};

class ProcessChurn {
 public:
  explicit ProcessChurn(ChurnLimits limits);
  ~ProcessChurn();
  ProcessChurn(const ProcessChurn&) = delete;
  ProcessChurn& operator=(const ProcessChurn&) = delete;

  bool Running() const { return spawner_ > 0; }
  // Processes started so far.
  int Started() const;
  // Processes the spawner failed to start.
  int Failures() const;

  // Tells the spawner to stop, waits until it has reaped every process it
  // started and has ended. True when it ended normally.
  bool Stop();

 private:
  struct Shared {
    std::atomic<int> started{0};
    std::atomic<int> failures{0};
  };
  [[noreturn]] static void RunSpawner(ChurnLimits limits, int stopFd, Shared& shared);
  void KillAndReap();

  Shared* shared_ = nullptr;  // mapped shared with the spawner
  pid_t spawner_ = -1;
  int stopFd_ = -1;  // the spawner stops when this end closes
};

}  // namespace proclist::soak
