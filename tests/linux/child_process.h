// Test support: child processes that a live test starts, waits for (bounded)
// and always kills and reaps, and a directory chain deeper than PATH_MAX.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/proc_files.h"

namespace proclist::testing {

// A spawned program, killed and reaped when the object goes.
class ChildProcess {
 public:
  // Runs `program` as "argv0 1000" (a sleep's argument). With
  // `workingDirectory` (an open directory), the child starts there, and a
  // relative `program` is found from there.
  ChildProcess(const std::filesystem::path& program, const std::string& argv0,
               int workingDirectory = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  pid_t pid() const { return pid_; }

  // posix_spawn may return while the child is still inside exec, its new
  // name already set but its argv not yet in place. True once it is.
  bool WaitUntilExecComplete() const;

 private:
  pid_t pid_ = -1;
};

// A forked copy of this test that renames itself and holds some touched
// memory, then waits until it is killed and reaped when the object goes.
class ForkedChild {
 public:
  ForkedChild(const std::string& shortName, std::size_t touchedBytes);
  ~ForkedChild();
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;
  bool ready() const { return ready_; }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Directories nested under `base` until their path is longer than
// `minimumLength` (by default PATH_MAX), made and entered step by step
// through descriptors (no call takes the whole path), with a copy of a
// program in the deepest. Removed, step by step again, when the object goes.
class DeepDirectory {
 public:
  DeepDirectory(const std::filesystem::path& base, const std::filesystem::path& program,
                const std::string& programName, std::size_t minimumLength = kPathMax);
  ~DeepDirectory();
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // Whether the chain and the program's copy were made.
  bool made() const { return made_; }
  // The deepest directory, open.
  int deepest() const { return levels_.empty() ? -1 : levels_.back().get(); }
  // The length of the deepest directory's path, in bytes.
  std::size_t pathLength() const { return pathLength_; }
  // Removes the program's copy (a process running it goes on).
  bool RemoveProgram() const;

  static constexpr std::size_t kPathMax = 4096;  // PATH_MAX

 private:
  std::vector<FileDescriptor> levels_;  // levels_[0] is `base`
  std::string levelName_;
  std::string programName_;
  std::size_t pathLength_ = 0;
  bool made_ = false;
};

}  // namespace proclist::testing
