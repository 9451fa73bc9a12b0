#include "platform/linux/name_completions.h"

#include <new>
#include <system_error>
#include <utility>

namespace proclist {

NameCompletions::NameCompletions(const ProcFiles& files, std::size_t threadCount)
    : files_(&files), threadCount_(threadCount == 0 ? 1 : threadCount), slots_(threadCount_) {}

NameCompletions::~NameCompletions() {
  {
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
  jobs_.clear();
  answers_.clear();
  knownExeNames_.clear();
  next_ = 0;
  finished_ = 0;
}

std::optional<std::size_t> NameCompletions::Request(std::uint32_t processId,
                                                    std::uint64_t startTime, ShortNameKind kind,
                                                    std::string_view shortName,
                                                    std::optional<std::string_view> knownExeName) {
  const std::lock_guard lock(mutex_);
  for (const Slot& slot : slots_) {
    if (slot.busy && slot.processId == processId && slot.startTime == startTime) {
      return std::nullopt;
    }
  }
  jobs_.push_back({.processId = processId,
                   .startTime = startTime,
                   .kind = kind,
                   .shortName = std::string(shortName)});
  if (knownExeName) {
    Job& job = jobs_.back();
    job.exeNameKnown = true;
    job.knownStart = knownExeNames_.size();
    job.knownLength = knownExeName->size();
    knownExeNames_.append(*knownExeName);
  }
  return jobs_.size() - 1;
}

void NameCompletions::Run(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (jobs_.empty()) return;
  // Threads start on first need; a machine that cannot start one more
  // completes with those it has.
  try {
    while (threads_.size() < threadCount_) {
      Slot& slot = slots_[threads_.size()];
      threads_.emplace_back([this, &slot] { Work(slot); });
    }
  } catch (const std::system_error&) {
  }
  if (HeldThreadsLocked() < threads_.size()) {
    wake_.notify_all();
    done_.wait_until(lock, deadline, [this] { return finished_ == jobs_.size(); });
  }
  // What has not answered now is the kernel's name: no thread takes more,
  // and answers still to come are dropped.
  next_ = jobs_.size();
  ++generation_;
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
  std::vector<Job>().swap(jobs_);
  std::string().swap(answers_);
  std::string().swap(knownExeNames_);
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
  std::string knownExeName;  // this thread's copy: the requests' go with the next Clear
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || next_ < jobs_.size(); });
    if (stopping_) return;
    const Job job = jobs_[next_];
    const std::size_t index = next_++;
    const int root = root_;
    std::optional<std::string_view> known;
    try {
      if (job.exeNameKnown) {
        knownExeName.assign(knownExeNames_, job.knownStart, job.knownLength);
        known = knownExeName;
      }
    } catch (const std::bad_alloc&) {
      // The link is read instead.
    }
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
    lock.lock();
    const bool current = slot.generation == generation_;
    slot.busy = false;
    if (!current) continue;
    if (name) {
      try {
        Job& answered = jobs_[index];
        answered.answerStart = answers_.size();
        answered.answerLength = name->size();
        answers_.append(*name);
        if (const std::optional<std::string_view> exeName = reader.ExeNameRead()) {
          answered.exeNameStart = answers_.size();
          answered.exeNameLength = exeName->size();
          answers_.append(*exeName);
          answered.exeNameRead = true;
        }
        answered.answered = true;
      } catch (const std::bad_alloc&) {
      }
    }
    if (++finished_ == jobs_.size()) done_.notify_one();
  }
}

}  // namespace proclist
