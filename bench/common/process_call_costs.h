// What each call a /proc scan may make for one process costs, measured
// over a population of processes: the mean per process, in microseconds.
// Tells which calls a process can make slow by what it chose (its name,
// its program's path, where it runs from).
#pragma once

#include <sys/types.h>

#include <span>

namespace proclist::bench {

struct ProcessCallCosts {
  double stat = 0;        // open, read and close PID/stat
  double statm = 0;       // the same for PID/statm
  double cmdline = 0;     // the same for PID/cmdline (its first 4 KB)
  double exeLink = 0;     // readlinkat of PID/exe
  double exeStatx = 0;    // statx of the running file through PID/exe, no sync
  double textLookup = 0;  // a stat of the exe link's text as a path
};

// Each call once for each process of `processes` (the text lookup for at
// most `lookups` of them, as it may take milliseconds each).
ProcessCallCosts MeasureProcessCalls(std::span<const pid_t> processes, std::size_t lookups);

}  // namespace proclist::bench
