/*
 * Names are completed on worker threads that share one job list under one mutex. A request appends
 * a job; a worker takes the job at next_, reads the name with the mutex released, then locks again
 * to store the text in answers_. Run waits until every job has finished or the deadline passes,
 * then closes the list, which makes reads still under way stale. Answers are fetched without the
 * lock, so fetch them after Run has returned and before Clear or Release.
 */
#include "platform/linux/name_completions.h"

#include <new>
#include <system_error>
#include <utility>

namespace proclist {
namespace {

// How often a completion thread tries the lock before it sleeps on it (a
// few microseconds): the lock is held for well under a microsecond at a
// time, while a thread that sleeps on it is woken only after several, which
// the threads, taking it once for every read, came to spend as much on as
// on their reads (measured, see bench/README.md).
constexpr int kLockTries = 200;

// Tells the processor that this is a spin loop; on other architectures it does nothing and the
// loop simply retries.
void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Locks `lock`, trying a little before sleeping on it.
void LockSoon(std::unique_lock<std::mutex>& lock) {
  for (int i = 0; i < kLockTries; ++i) {
    if (lock.try_lock()) return;
    CpuRelax();
  }
  lock.lock();
}

}  // namespace

// A thread count of 0 is taken as 1. The slots get their full number here, since each worker keeps
// a reference to its own.
NameCompletions::NameCompletions(const ProcFiles& files, std::size_t threadCount)
    : files_(&files), threadCount_(threadCount == 0 ? 1 : threadCount), slots_(threadCount_) {}

NameCompletions::~NameCompletions() {
  {
    // Set under the mutex, so a worker that has just tested the wait condition cannot miss the
    // wake-up; the joins come after unlocking, because workers need the mutex to leave.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void NameCompletions::SetRoot(int root) {
  const std::lock_guard lock(mutex_);
  root_ = root;
}

void NameCompletions::Clear() {
  const std::lock_guard lock(mutex_);
  // Closing comes first: a worker still reading an old job must find its slot stale, or it would
  // write its answer at that index of the new list.
  CloseListLocked();
  jobs_.clear();
  answers_.clear();
  next_ = 0;
  finished_ = 0;
}

void NameCompletions::Reserve(std::size_t count) {
  const std::lock_guard lock(mutex_);
  jobs_.reserve(count);
}

std::optional<std::size_t> NameCompletions::Request(std::uint32_t processId,
                                                    std::uint64_t startTime, ShortNameKind kind,
                                                    std::string_view shortName,
                                                    std::optional<std::string_view> knownExeName) {
  Batch batch(*this);
  return batch.Request(processId, startTime, kind, shortName, knownExeName);
}

// The mutex is held for the batch's whole life, so its thread must not call the locking methods of
// the same object meanwhile.
NameCompletions::Batch::Batch(NameCompletions& completions)
    : completions_(&completions), lock_(completions.mutex_) {}

NameCompletions::Batch::~Batch() {
  // Unlocked before notifying, so that woken workers do not run straight into a held mutex.
  lock_.unlock();
  if (requested_) completions_->wake_.notify_all();
}

std::optional<std::size_t> NameCompletions::Batch::Request(
    std::uint32_t processId, std::uint64_t startTime, ShortNameKind kind,
    std::string_view shortName, std::optional<std::string_view> knownExeName) {
  const std::optional<std::size_t> request =
      completions_->RequestLocked(processId, startTime, kind, shortName, knownExeName);
  if (request) requested_ = true;
  return request;
}

std::optional<std::size_t> NameCompletions::RequestLocked(
    std::uint32_t processId, std::uint64_t startTime, ShortNameKind kind,
    std::string_view shortName, std::optional<std::string_view> knownExeName) {
  // The start time tells a reused PID from the process still being read.
  for (const Slot& slot : slots_) {
    if (slot.busy && slot.processId == processId && slot.startTime == startTime) {
      return std::nullopt;
    }
  }
  jobs_.push_back({.processId = processId,
                   .startTime = startTime,
                   .kind = kind,
                   .shortName = std::string(shortName),
                   .exeNameKnown = knownExeName.has_value(),
                   .knownExeName = knownExeName.value_or(std::string_view())});
  return jobs_.size() - 1;
}

void NameCompletions::StartThreads() {
  const std::lock_guard lock(mutex_);
  StartThreadsLocked();
}

void NameCompletions::StartThreadsLocked() {
  // Threads start on first need; a machine that cannot start one more
  // completes with those it has.
  try {
    // Thread n works with slot n. If a start throws, threads_ is unchanged, so the next call tries
    // again from the same slot.
    while (threads_.size() < threadCount_) {
      Slot& slot = slots_[threads_.size()];
      threads_.emplace_back([this, &slot] { Work(slot); });
    }
  } catch (const std::system_error&) {
  }
}

void NameCompletions::CloseListLocked() {
  // With next_ at the end no worker finds a job, and the new generation no longer matches any busy
  // slot: a read begun in generation 4 is dropped once generation_ is 5.
  next_ = jobs_.size();
  ++generation_;
}

void NameCompletions::Run(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (jobs_.empty()) return;
  StartThreadsLocked();
  // False also when no thread could be started (0 < 0), so Run does not sit out the deadline with
  // nobody to answer.
  if (HeldThreadsLocked() < threads_.size()) {
    wake_.notify_all();
    // Waiting releases the mutex for the workers; the condition is tested first, so a list already
    // finished returns at once.
    done_.wait_until(lock, deadline, [this] { return finished_ == jobs_.size(); });
  }
  // What has not answered now is the kernel's name.
  CloseListLocked();
}

std::optional<std::string_view> NameCompletions::Answer(std::size_t request) const {
  const Job& job = jobs_.at(request);
  if (!job.answered) return std::nullopt;
  return std::string_view(answers_).substr(job.answerStart, job.answerLength);
}

std::optional<std::string_view> NameCompletions::ExeNameRead(std::size_t request) const {
  const Job& job = jobs_.at(request);
  if (!job.answered || !job.exeNameRead) return std::nullopt;
  return std::string_view(answers_).substr(job.exeNameStart, job.exeNameLength);
}

void NameCompletions::Release() {
  const std::lock_guard lock(mutex_);
  CloseListLocked();
  // Swapping with an empty vector gives the memory back, which clear() would keep.
  std::vector<Job>().swap(jobs_);
  std::string().swap(answers_);
  next_ = 0;
  finished_ = 0;
}

std::size_t NameCompletions::HeldThreads() const {
  const std::lock_guard lock(mutex_);
  return HeldThreadsLocked();
}

std::size_t NameCompletions::HeldThreadsLocked() const {
  std::size_t held = 0;
  for (const Slot& slot : slots_) {
    if (slot.busy && slot.generation != generation_) ++held;
  }
  return held;
}

void NameCompletions::Work(Slot& slot) {
  NameReader reader(*files_);
  std::string knownExeName;  // this thread's copy: the requester's may go once the list closes
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || next_ < jobs_.size(); });
    if (stopping_) return;
    // A copy, since jobs_ may be reallocated or cleared while the read runs unlocked.
    const Job job = jobs_[next_];
    const std::size_t index = next_++;
    const int root = root_;
    std::optional<std::string_view> known;
    try {
      if (job.exeNameKnown) {
        // Copied while the mutex is held and the list is still open, the only time the requester's
        // view is sure to be valid.
        knownExeName.assign(job.knownExeName);
        known = knownExeName;
      }
    } catch (const std::bad_alloc&) {
      // The link is read instead.
    }
    // Filled in before unlocking, so that RequestLocked and HeldThreadsLocked see the read from
    // its start.
    slot = {.busy = true,
            .generation = generation_,
            .processId = job.processId,
            .startTime = job.startTime};
    lock.unlock();
    std::optional<std::string_view> name;
    try {
      name = reader.Complete(root, job.processId, job.kind, job.shortName, known);
    } catch (const std::bad_alloc&) {
      // Out of memory: this row keeps the kernel's name.
    }
    LockSoon(lock);
    const bool current = slot.generation == generation_;
    slot.busy = false;
    // A stale read leaves jobs_, answers_ and finished_ alone: they now belong to a later list, or
    // to one already closed.
    if (!current) continue;
    if (name) {
      try {
        Job& answered = jobs_[index];
        // Offsets survive answers_ being reallocated as it grows. With 20 bytes stored, a 9-byte
        // name starts at 20 and the link's name after it at 29.
        answered.answerStart = answers_.size();
        answered.answerLength = name->size();
        answers_.append(*name);
        if (const std::optional<std::string_view> exeName = reader.ExeNameRead()) {
          answered.exeNameStart = answers_.size();
          answered.exeNameLength = exeName->size();
          answers_.append(*exeName);
          answered.exeNameRead = true;
        }
        // Set last, so that if an append throws, the job stays unanswered and its half-filled
        // fields are not used.
        answered.answered = true;
      } catch (const std::bad_alloc&) {
      }
    }
    // Counted even when no name came, or Run would wait for this job until the deadline.
    if (++finished_ == jobs_.size()) done_.notify_one();
  }
}

}  // namespace proclist
