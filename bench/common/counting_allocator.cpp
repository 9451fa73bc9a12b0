/*
 * Tallies heap use behind the global operator new and delete. The plain, array and nothrow forms
 * of new end in Allocate, the aligned ones in AllocateAligned, and each delete here in Free. They
 * share one tally, which Allocations copies out; an AllocationMeter keeps an early copy and
 * subtracts it from a later one.
 */
#include "common/counting_allocator.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace proclist::bench {
namespace {

// Constant-initialised, so it is ready for allocations made by other files' static constructors;
// the plain fields are updated with no lock.
AllocationCount counted;

void* Allocate(std::size_t size) {
  ++counted.allocations;
  counted.bytes += size;
  if (size > counted.largest) counted.largest = size;
  // A zero-byte request becomes one byte, since malloc(0) may return null, which would read here
  // as a failure.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    counted.liveBytes += static_cast<std::int64_t>(::malloc_usable_size(memory));
    return memory;
  }
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  ++counted.allocations;
  counted.bytes += size;
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 =
  // 128.
  if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) {
    counted.liveBytes += static_cast<std::int64_t>(::malloc_usable_size(memory));
    return memory;
  }
  throw std::bad_alloc();
}

void Free(void* memory) {
  // Measured before free, while the block is still valid, and in usable bytes as on allocation, so
  // the two cancel. Null counts as 0.
  counted.liveBytes -= static_cast<std::int64_t>(::malloc_usable_size(memory));
  std::free(memory);
}

}  // namespace

AllocationCount Allocations() {
  return counted;
}

AllocationCount AllocationMeter::Take() const {
  const AllocationCount now = Allocations();
  // The maximum cannot be subtracted, so it covers the whole run so far.
  return {now.allocations - start_.allocations, now.bytes - start_.bytes, now.largest,
          now.liveBytes - start_.liveBytes};
}

}  // namespace proclist::bench

void* operator new(std::size_t size) {
  return proclist::bench::Allocate(size);
}
void* operator new[](std::size_t size) {
  return proclist::bench::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return proclist::bench::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return proclist::bench::AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return proclist::bench::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* memory) noexcept {
  proclist::bench::Free(memory);
}
void operator delete[](void* memory) noexcept {
  proclist::bench::Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  proclist::bench::Free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  proclist::bench::Free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  proclist::bench::Free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  proclist::bench::Free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  proclist::bench::Free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  proclist::bench::Free(memory);
}
