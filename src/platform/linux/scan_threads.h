// The threads a /proc scan reads a large table on: the kernel's work for
// each process is independent, so reading `stat` and `statm` spreads over
// the CPUs the program may use.
//
// A Run hands out task indexes to the threads and to the calling thread
// alike, and returns once every task has run. The tasks only read files
// that answer at once (a process's `stat` and `statm`); nothing here waits
// for a process.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace proclist {

// The CPUs this program may run on (sched_getaffinity), at least 1.
std::size_t UsableCpus();

class ScanThreads {
 public:
  ScanThreads() = default;
  // Joins the threads (each ends as soon as its task does).
  ~ScanThreads();
  ScanThreads(const ScanThreads&) = delete;
  ScanThreads& operator=(const ScanThreads&) = delete;

  // Runs task(i) for every i below `taskCount` on at most `threadCount`
  // threads, the calling one among them; the others start on first need
  // and stay for the next Run. Where no thread can be started, the calling
  // thread runs them all. `task` must not throw.
  template <typename Task>
  void Run(std::size_t threadCount, std::size_t taskCount, Task& task) {
    RunTasks(threadCount, taskCount, &task,
             [](void* context, std::size_t index) { (*static_cast<Task*>(context))(index); });
  }

  // How many threads besides the calling one have been started.
  std::size_t StartedThreads() const;

 private:
  using TaskFunction = void (*)(void* context, std::size_t index);

  void RunTasks(std::size_t threadCount, std::size_t taskCount, void* context,
                TaskFunction function);
  void Work();
  // Runs tasks until none is left to take.
  void Drain();

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // a Run is open, or stopping
  std::condition_variable done_;  // no thread is inside the Run any more
  bool stopping_ = false;
  bool open_ = false;             // threads may join the current Run
  std::uint64_t generation_ = 0;  // one for each Run
  std::size_t joinLimit_ = 0;     // how many threads may join it
  std::size_t inside_ = 0;        // threads inside it
  std::size_t taskCount_ = 0;
  void* context_ = nullptr;
  TaskFunction function_ = nullptr;
  std::atomic<std::size_t> next_{0};  // the next task to take
  std::vector<std::thread> threads_;
};

}  // namespace proclist
