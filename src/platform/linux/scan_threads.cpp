/*
 * Spreads numbered tasks over the calling thread and a pool of threads that grows on demand and
 * sleeps between rounds. RunTasks publishes a round under the mutex, wakes the pool and takes
 * tasks itself through Drain; Work does the same on each pool thread. Drain reads the round's
 * fields without the lock, so they may change only while no thread is inside, and one RunTasks
 * must return before the next begins.
 */
#include "platform/linux/scan_threads.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace proclist {

std::size_t UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&cpus), 1));
}

ScanThreads::~ScanThreads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t ScanThreads::StartedThreads() const {
  const std::lock_guard lock(mutex_);
  return threads_.size();
}

void ScanThreads::RunTasks(std::size_t threadCount, std::size_t taskCount, void* context,
                           TaskFunction function) {
  if (taskCount == 0) return;
  // The calling thread counts as one: 4 threads and 10 tasks give 3 helpers, 4 threads and 2 tasks
  // give 1.
  const std::size_t helpers = std::min(std::max<std::size_t>(threadCount, 1), taskCount) - 1;
  {
    std::unique_lock lock(mutex_);
    try {
      while (threads_.size() < helpers) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Runs with the threads it has.
    }
    taskCount_ = taskCount;
    context_ = context;
    function_ = function;
    next_.store(0, std::memory_order_relaxed);
    joinLimit_ = std::min(helpers, threads_.size());
    inside_ = 0;
    open_ = joinLimit_ > 0;
    ++generation_;
  }
  wake_.notify_all();
  Drain();
  std::unique_lock lock(mutex_);
  // Every task is taken; wait for those still running, and let no late
  // thread join.
  done_.wait(lock, [this] { return inside_ == 0; });
  open_ = false;
}

void ScanThreads::Drain() {
  while (true) {
    const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
    if (index >= taskCount_) return;
    function_(context_, index);
  }
}

void ScanThreads::Work() {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock,
               [&] { return stopping_ || (open_ && generation_ != seen && inside_ < joinLimit_); });
    if (stopping_) return;
    // Keeps a thread that has drained this round from joining it again while it is still open.
    seen = generation_;
    ++inside_;
    lock.unlock();
    Drain();
    lock.lock();
    if (--inside_ == 0) done_.notify_one();
  }
}

}  // namespace proclist
