/*
 * Walks the given processes once, reading the steady clock around each call and adding the elapsed
 * microseconds to one sum per kind of call; the sums become means only after the walk. The /proc
 * paths are relative to a single descriptor, so opening that directory is in no figure. With no
 * processes, or no /proc to open, all costs stay zero.
 */
#include "common/process_call_costs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

namespace proclist::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

void ReadFile(int root, const std::string& path) {
  std::array<char, 4096> contents;
  const int file = ::openat(root, path.c_str(), O_RDONLY | O_CLOEXEC);
  // A process that has ended fails here, and the caller still counts the short time that took.
  if (file < 0) return;
  (void)!::read(file, contents.data(), contents.size());
  ::close(file);
}

}  // namespace

ProcessCallCosts MeasureProcessCalls(std::span<const pid_t> processes, std::size_t lookups) {
  ProcessCallCosts costs;
  if (processes.empty()) return costs;
  const int root = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return costs;
  std::array<char, 4097> text;
  std::size_t looked = 0;
  for (const pid_t process : processes) {
    const std::string directory = std::to_string(process);
    Clock::time_point start = Clock::now();
    ReadFile(root, directory + "/stat");
    Clock::time_point end = Clock::now();
    costs.stat += Microseconds(end - start);
    ReadFile(root, directory + "/statm");
    // One clock reading ends an interval and starts the next, so `start` and `end` swap roles and
    // `start - end` is positive.
    start = Clock::now();
    costs.statm += Microseconds(start - end);
    ReadFile(root, directory + "/cmdline");
    end = Clock::now();
    costs.cmdline += Microseconds(end - start);
    const std::string exe = directory + "/exe";
    const ssize_t length = ::readlinkat(root, exe.c_str(), text.data(), text.size() - 1);
    start = Clock::now();
    costs.exeLink += Microseconds(start - end);
    struct statx running {};
    ::statx(root, exe.c_str(), AT_STATX_DONT_SYNC, STATX_NLINK | STATX_INO, &running);
    end = Clock::now();
    costs.exeStatx += Microseconds(end - start);
    if (length > 0 && looked < lookups) {
      // readlinkat writes no terminator; its limit of 4096 in a 4097-byte array keeps this index
      // inside.
      text[static_cast<std::size_t>(length)] = '\0';
      struct stat named {};
      start = Clock::now();
      ::stat(text.data(), &named);
      costs.textLookup += Microseconds(Clock::now() - start);
      ++looked;
    }
  }
  ::close(root);
  const auto count = static_cast<double>(processes.size());
  costs.stat /= count;
  costs.statm /= count;
  costs.cmdline /= count;
  costs.exeLink /= count;
  costs.exeStatx /= count;
  // Divided by the lookups made, not the processes; with none, 0 / 1 gives 0 instead of NaN.
  costs.textLookup /= static_cast<double>(std::max<std::size_t>(looked, 1));
  return costs;
}

}  // namespace proclist::bench
