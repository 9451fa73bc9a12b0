// The Linux program's start-up hook: what must be set while the program
// still has one thread, before the toolkit starts its own.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>

#include "platform/linux/kept_proc_files.h"
#include "platform/linux/proc_files.h"
#include "platform_hooks.h"

namespace proclist {
namespace {

// Blocks of at least 128 KiB (the snapshot buffer from about 500 processes
// on) are mapped on their own and given back to the system when freed, at
// every refresh. Left to itself, glibc raises that limit to the size of the
// first such block freed, so the second refresh's snapshot comes from the
// heap and stays resident after the refresh: the resident set and its peak
// would grow by a snapshot's size after the first refresh. The peer
// benchmark measured it to pay in the private memory's peak while
// refreshing; see bench/README.md.
void ReturnLargeBlocksToSystem() {
  // glibc's own initial limit; naming it is what stops the limit from rising.
  constexpr int kLargeBlockLength = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kLargeBlockLength);
}

// Grows the program's descriptor table to what a first scan of a desktop's
// processes keeps open. Grown later, with threads running, the kernel waits
// for an RCU grace period at each doubling of the table. The peer
// benchmark measured it to pay in start-up to the first full frame; see
// bench/README.md.
void ReserveDescriptorTable() {
  // Enough for 480 processes' kept files; a larger table grows later.
  constexpr std::size_t kReservedDescriptors = 1024;
  const std::size_t reserved = std::min(kReservedDescriptors, 2 * KeptProcessLimit() + 64);
  const FileDescriptor probe(::open("/", O_PATH | O_CLOEXEC));
  if (!probe.IsOpen()) return;
  // Taking the highest descriptor wanted grows the table once, and closing
  // it leaves the table as large.
  const FileDescriptor highest(
      ::fcntl(probe.get(), F_DUPFD_CLOEXEC, static_cast<int>(reserved) - 1));
}

// Lets the program hold as many descriptors as the system allows it, so
// that the scan keeps the files of every process (see KeptProcessLimit):
// the soft limit of 1024 is there for programs that pass descriptors to
// select(), which this one and the libraries it draws with (Qt, xcb, GLib)
// do not: they poll.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

void PlatformStartUp() {
  ReturnLargeBlocksToSystem();
  RaiseDescriptorLimit();
  ReserveDescriptorTable();
}

}  // namespace proclist
