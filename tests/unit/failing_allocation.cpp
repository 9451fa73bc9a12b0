#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: no allocation is to fail; n: the n-th from now fails.
std::atomic<long> countdown{0};
std::atomic<bool> failed{false};

}  // namespace

namespace testing_support {

FailOneAllocation::FailOneAllocation(long count) {
  failed = false;
  countdown = count;
}

FailOneAllocation::~FailOneAllocation() {
  countdown = 0;
}

bool FailOneAllocation::Failed() const {
  return failed;
}

}  // namespace testing_support

// The program's allocation functions, every form of them, so that each
// block is freed by the same allocator that gave it.
namespace {

void* Allocate(std::size_t size) {
  if (countdown.load() > 0 && countdown.fetch_sub(1) == 1) {
    failed = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
