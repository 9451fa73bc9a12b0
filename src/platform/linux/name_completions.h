// The name completions of a /proc scan, on a few threads of its own, within
// a deadline: a read that does not answer in time costs the name, never the
// refresh.
//
// A `cmdline` read waits for as long as its process's memory map is locked
// (a process stuck on a stalled network, FUSE or tape-backed file can hold
// it for ever), so no completion runs on the scan's thread. The scan asks
// for the names it needs, the threads read them, and the scan takes the
// answers that came before the deadline. A thread whose read is still
// blocked then stays with it; its answer is dropped when it comes, and that
// process (by PID and start time, so a later process given the same PID is
// asked again) is not asked again until it has. The threads are few and
// fixed in number, so at most that many threads and descriptors stay
// blocked; each is given back when its read returns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/linux/name_reader.h"
#include "platform/linux/proc_files.h"

namespace proclist {

class NameCompletions {
 public:
  // Enough that a few blocked reads do not hold back the others, and that a
  // table of programs run from very deep directories, whose links take
  // long to read, completes within the deadline (measured, see
  // bench/README.md).
  static constexpr std::size_t kDefaultThreads = 8;

  explicit NameCompletions(const ProcFiles& files, std::size_t threadCount = kDefaultThreads);
  // Waits for the threads to end: a thread whose read is still blocked ends
  // when the read returns. (The program's own scan is never destroyed, so
  // its exit never waits for one.)
  ~NameCompletions();
  NameCompletions(const NameCompletions&) = delete;
  NameCompletions& operator=(const NameCompletions&) = delete;

  // The open /proc root that names are read under; set before the first Run
  // and kept open for as long as this object lives.
  void SetRoot(int root);

  // Starts a scan's list of requests, forgetting the last scan's answers
  // (answers still to come for the last list are dropped).
  void Clear();

  // Makes room for `count` requests, so that requesting no more than that
  // allocates nothing (and so cannot throw) until the next Clear.
  void Reserve(std::size_t count);

  // Asks for the name of a process (see NameReader::Complete, which is
  // given `knownExeName`: it must stay valid until the next Run has
  // returned, or the next Clear or Release); the index of the request, or
  // nothing while a read of that same process from an earlier scan has not
  // returned. Threads already started may take it at once.
  std::optional<std::size_t> Request(std::uint32_t processId, std::uint64_t startTime,
                                     ShortNameKind kind, std::string_view shortName,
                                     std::optional<std::string_view> knownExeName = std::nullopt);

  // Requests made under one lock, handed to the threads together when the
  // batch ends: what a scan's reader thread asks for a run of processes
  // while the other runs are still being read. Any thread may hold one.
  class Batch {
   public:
    explicit Batch(NameCompletions& completions);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // As NameCompletions::Request.
    std::optional<std::size_t> Request(std::uint32_t processId, std::uint64_t startTime,
                                       ShortNameKind kind, std::string_view shortName,
                                       std::optional<std::string_view> knownExeName);

   private:
    NameCompletions* completions_;
    std::unique_lock<std::mutex> lock_;
    bool requested_ = false;
  };

  // Starts the threads, so that requests made before Run are read at once.
  // Where no thread can be started, Run reads with those it has.
  void StartThreads();

  // Completes the requests on the threads (started on first need) until all
  // have answered or `deadline` has passed. Returns at once when there is
  // nothing to ask or every thread is still held by an earlier read.
  void Run(std::chrono::steady_clock::time_point deadline);

  // The name request `request` was answered with (UTF-8), or nothing when
  // it did not answer in time. Valid until the next Clear.
  std::optional<std::string_view> Answer(std::size_t request) const;
  // The base name request `request` read from the `exe` link ("" when the
  // link could not be read), when it answered in time and read the link.
  // Valid until the next Clear.
  std::optional<std::string_view> ExeNameRead(std::size_t request) const;

  // Frees the requests' storage (between scans nothing grows with the table).
  void Release();

  // How many threads are held by a read from an earlier Run.
  std::size_t HeldThreads() const;

 private:
  struct Job {
    std::uint32_t processId = 0;
    std::uint64_t startTime = 0;
    ShortNameKind kind = ShortNameKind::kCut;
    std::string shortName;  // at most the kernel's 15 bytes: no allocation
    bool exeNameKnown = false;
    std::string_view knownExeName;  // the requester's, valid while the job may be taken
    bool answered = false;
    std::size_t answerStart = 0;  // into answers_
    std::size_t answerLength = 0;
    bool exeNameRead = false;
    std::size_t exeNameStart = 0;  // into answers_
    std::size_t exeNameLength = 0;
  };
  // What each thread is reading, so that its process is not asked twice.
  struct Slot {
    bool busy = false;
    std::uint64_t generation = 0;
    std::uint32_t processId = 0;
    std::uint64_t startTime = 0;
  };

  void Work(Slot& slot);
  std::size_t HeldThreadsLocked() const;
  std::optional<std::size_t> RequestLocked(std::uint32_t processId, std::uint64_t startTime,
                                           ShortNameKind kind, std::string_view shortName,
                                           std::optional<std::string_view> knownExeName);
  void StartThreadsLocked();
  // No thread takes more of the current list, and its answers still to
  // come are dropped.
  void CloseListLocked();

  const ProcFiles* files_;
  const std::size_t threadCount_;
  int root_ = -1;

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // work to take, or stopping
  std::condition_variable done_;  // every request finished
  bool stopping_ = false;
  // Bumped when a Run ends: answers of an earlier generation are dropped.
  std::uint64_t generation_ = 0;
  std::vector<Job> jobs_;
  std::string answers_;
  std::size_t next_ = 0;      // the next job to take; jobs_.size() when none may be taken
  std::size_t finished_ = 0;  // jobs of this list whose reads have returned
  std::vector<Slot> slots_;   // one a thread, never moved once threads run
  std::vector<std::thread> threads_;
};

}  // namespace proclist
