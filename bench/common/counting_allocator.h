// Counts the program's heap allocations: the benchmark that links
// counting_allocator.cpp replaces the global operator new and delete with
// ones that count each call, then pass it to malloc and free.
#pragma once

#include <cstddef>
#include <cstdint>

namespace proclist::bench {

struct AllocationCount {
  std::uint64_t allocations = 0;
  std::uint64_t bytes = 0;
  std::uint64_t largest = 0;   // the largest single allocation
  std::int64_t liveBytes = 0;  // usable bytes allocated and not yet freed
};

// The allocations made since the program started (one thread only).
AllocationCount Allocations();

// Allocations between construction and Take().
class AllocationMeter {
 public:
  AllocationMeter() : start_(Allocations()) {}
  AllocationCount Take() const;

 private:
  AllocationCount start_;
};

}  // namespace proclist::bench
