// Extra processes for the process-table benchmarks: children that do
// nothing but sleep, so the table holds thousands more entries.
//
// They are bounded every way: the count is capped by the user's process
// limit and by pid_max, each child ends by itself after `lifetime` seconds,
// dies with the bench (PR_SET_PDEATHSIG), and the bench kills and reaps
// them all (one process group) when the object is destroyed, on exit(),
// and on SIGINT, SIGTERM, SIGHUP and SIGQUIT.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace proclist::bench {

class SleepingProcesses {
 public:
  SleepingProcesses(std::size_t requested, unsigned lifetimeSeconds);
  ~SleepingProcesses();
  SleepingProcesses(const SleepingProcesses&) = delete;
  SleepingProcesses& operator=(const SleepingProcesses&) = delete;

  std::size_t Count() const { return count_; }
  // Why fewer than requested were started (empty when all were).
  const std::string& CapReason() const { return capReason_; }

 private:
  void EndAll();

  pid_t group_ = 0;
  std::size_t count_ = 0;
  std::string capReason_;
};

// The number of processes in /proc now.
std::size_t CountProcesses();

}  // namespace proclist::bench
