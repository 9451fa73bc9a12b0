// The fields of the /proc files a scan reads, parsed exactly as the kernel
// writes them, and the conversions of their units: pure functions, so that
// each form can be tested on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace proclist {

// A whole unsigned decimal number: digits only, no sign, no overflow.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text);

// The values of a process's `stat` line that the records need.
struct StatFields {
  std::string_view shortName;
  std::uint64_t flags;
  std::uint64_t userTicks;
  std::uint64_t kernelTicks;
  std::uint64_t threadCount;
  // Clock ticks after boot: with the PID, it tells a process from a later
  // one that was given the same PID.
  std::uint64_t startTime;
};

// The kernel sets this flag (PF_KTHREAD) in `stat`'s flags of a kernel thread.
inline constexpr std::uint64_t kKernelThreadFlag = 0x00200000;

// "pid (comm) state ppid ...\n" of process `processId`. The short name may
// hold spaces and parentheses, so it ends at the line's last ')'. Nothing
// for a line that is cut short or does not have this form.
std::optional<StatFields> ParseStatLine(std::string_view line, std::uint32_t processId);

// `statm`'s resident pages: the second of "size resident shared text lib
// data dt\n". It is the kernel's exact count (`stat`'s rss is a per-CPU
// estimate that drifts).
std::optional<std::uint64_t> ParseResidentPages(std::string_view text);

// The idle time of all CPUs together, in clock ticks: the fourth number of
// the "cpu " line that opens /proc/stat.
std::optional<std::uint64_t> ParseIdleTicks(std::string_view text);

// Clock ticks to 100 ns units, exact (rounded down) for any tick rate, not
// only for those that divide 10^7; saturates instead of overflowing.
std::int64_t TicksToHundredNanoseconds(std::uint64_t ticks, std::uint64_t ticksPerSecond);

// a * b, or the largest value where that overflows.
std::uint64_t SaturatedProduct(std::uint64_t a, std::uint64_t b);

// What follows the last '/' of `path`; all of it when there is none.
std::string_view BaseName(std::string_view path);

}  // namespace proclist
