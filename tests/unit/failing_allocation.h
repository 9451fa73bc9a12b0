// Test support: makes one chosen allocation of the test program fail with
// std::bad_alloc, as a machine out of memory would, and serves every other
// allocation as usual.
#pragma once

namespace testing_support {

// While it lives, the `countdown`-th operator new from now on throws.
class FailOneAllocation {
 public:
  explicit FailOneAllocation(long countdown);
  ~FailOneAllocation();
  FailOneAllocation(const FailOneAllocation&) = delete;
  FailOneAllocation& operator=(const FailOneAllocation&) = delete;

  // Whether the chosen allocation has come (and failed).
  bool Failed() const;
};

}  // namespace testing_support
