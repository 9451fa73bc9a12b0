// A small timing harness for builds that have no Google Benchmark (Debian
// ships none for mingw-w64): each case runs a fixed number of iterations
// per repetition, the repetitions of all cases interleaved in a shuffled
// order, and the median of the repetitions is the figure. Its options and
// its JSON file are Google Benchmark's, as far as bench/report.py and
// scripts/bench use them, so the table reads both alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace proclist::bench {

struct TimingOptions {
  int repetitions = 9;
  // Each repetition of a case runs for at least this long.
  double minTimeSeconds = 0.3;
  // Where the JSON goes; empty: nowhere.
  std::string outPath;
};

// Reads --benchmark_repetitions, --benchmark_min_time and
// --benchmark_out; accepts and ignores the other options scripts/bench
// passes (interleaving is always on, only aggregates are reported). Ends
// the program with a message on anything else.
TimingOptions ParseTimingOptions(int argc, char** argv);

struct TimedCase {
  std::string runName;  // e.g. "BM_Refresh_NoView/records:10000/real_time"
  // Runs before each repetition, untimed (binds what the case needs).
  std::function<void()> prepare;
  std::function<void()> iteration;
};

struct CaseTimes {
  std::string runName;
  std::int64_t iterations = 0;       // per repetition
  std::vector<double> milliseconds;  // per iteration, one per repetition
  double Median() const;
};

std::vector<CaseTimes> RunInterleaved(const std::vector<TimedCase>& cases,
                                      const TimingOptions& options);

// Google Benchmark's JSON: a context object (with `context` added to it)
// and one "median" aggregate per case, in milliseconds.
void WriteJson(const std::string& path, const std::vector<CaseTimes>& results,
               const std::vector<std::pair<std::string, std::string>>& context);
// One line per case: median, fastest and slowest repetition.
void PrintTable(const std::vector<CaseTimes>& results);

}  // namespace proclist::bench
