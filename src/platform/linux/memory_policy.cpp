#include "platform/linux/memory_policy.h"

#include <malloc.h>

namespace proclist {

void ReturnLargeBlocksToSystem() {
  // glibc's own initial limit; naming it is what stops the limit from rising.
  constexpr int kLargeBlockLength = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLargeBlockLength);
}

}  // namespace proclist
