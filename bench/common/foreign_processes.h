// Processes of another user, shaped as an adversary would shape them to
// slow a process viewer down, and plain ones to compare them with. Each
// runs a copy of the benchmarks' idle program (bench_idle, found beside the
// running benchmark) under an unprivileged uid ("nobody", else 65534; the
// benchmark's own uid when it is not root), in a scratch directory under
// /tmp:
//
// - kPlain: "<scratch>/plain/prog_x", argv[0] "prog_x".
// - kCutName: "<scratch>/plain/prog_x_long_name", argv[0] the same: a
//   plain program whose name the kernel cuts to 15 bytes, completed from
//   argv[0] as most such names are.
// - kSymlinkChain: "<scratch>/d/prog_x (deleted)", argv[0] "sleeper" (so a
//   completion of the cut short name must go past argv[0] to the exe
//   link); once all have started, the file is removed and its directory
//   replaced by a symlink into a chain of 40, each of whose texts walks
//   about 1,600 path steps, so that a lookup of the exe link's text
//   ("<scratch>/d/prog_x (deleted) (deleted)") walks some 65,000.
// - kDeepDirectory: "prog_x (deleted)" in a directory 1,990 levels below
//   the scratch directory (the exe link's text just under PATH_MAX),
//   entered through a descriptor the benchmark holds (fchdir: the path is
//   never spelt out) and run by a relative path, argv[0] "sleeper".
//
// Bounded every way, as the sleeping processes: the count is capped by the
// free PIDs; each ends by itself after `lifetime` seconds, dies with the
// benchmark (PR_SET_PDEATHSIG, set after the uid change, which clears it),
// and the benchmark kills and reaps them all (one process group) when it
// starts another population, when the object goes, on exit() and on
// SIGINT, SIGTERM, SIGHUP and SIGQUIT. A watcher process removes the
// scratch directory once the benchmark is gone, however it ended.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace proclist::bench {

class ForeignProcesses {
 public:
  enum class Shape { kPlain, kCutName, kSymlinkChain, kDeepDirectory };

  // Throws std::runtime_error when the scratch directory or the idle
  // program's copies cannot be made.
  explicit ForeignProcesses(unsigned lifetimeSeconds);
  ~ForeignProcesses();
  ForeignProcesses(const ForeignProcesses&) = delete;
  ForeignProcesses& operator=(const ForeignProcesses&) = delete;

  // Ends the population running, if any, then starts `count` processes of
  // `shape` and returns once every one has executed its program and the
  // shape is complete. Throws std::runtime_error when one cannot start.
  void Start(Shape shape, std::size_t count);
  void EndAll();

  std::size_t Count() const { return count_; }
  const std::vector<pid_t>& Processes() const { return processes_; }
  Shape CurrentShape() const { return shape_; }
  uid_t Uid() const { return uid_; }
  // Why fewer than asked for were started (empty when all were).
  const std::string& CapReason() const { return capReason_; }
  // The exe link's text of the population's first process ("" when none
  // or unreadable), and how long one stat of that text as a path takes, in
  // microseconds (the lookup a viewer must never make).
  std::string ExeLinkText() const;
  double TextLookupMicroseconds() const;

 private:
  void MakeDeepDirectory();
  void MakeSymlinkChain();
  void PlaceProgram(int directory, const char* name);
  void ReplaceDirectoryByChain();

  unsigned lifetime_;
  std::string scratch_;
  std::string program_;  // the idle program's bytes
  int scratchDirectory_ = -1;
  int deepDirectory_ = -1;
  int watcherPipe_ = -1;
  pid_t watcher_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t group_ = 0;
  pid_t first_ = 0;
  std::size_t count_ = 0;
  std::vector<pid_t> processes_;
  Shape shape_ = Shape::kPlain;
  std::string capReason_;
};

std::string_view ShapeName(ForeignProcesses::Shape shape);

}  // namespace proclist::bench
