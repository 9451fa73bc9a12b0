/*
 * Times a set of cases in shuffled rounds, so that slow drift of the machine is spread over them
 * instead of falling on one. ParseTimingOptions reads the command line, RunInterleaved fixes an
 * iteration count for each case and then collects one per-iteration time for each repetition, and
 * WriteJson and PrintTable reduce those times to median, fastest and slowest. Results keep the
 * order of the cases given, whatever order they ran in.
 */
#include "common/interleaved_timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string_view>

namespace proclist::bench {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Usage(std::string_view argument) {
  std::fprintf(stderr, "unknown option: %.*s\n", static_cast<int>(argument.size()),
               argument.data());
  std::exit(2);
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double TimeIterations(const TimedCase& timed, std::int64_t iterations) {
  const Clock::time_point start = Clock::now();
  for (std::int64_t i = 0; i < iterations; ++i) timed.iteration();
  return Milliseconds(Clock::now() - start);
}

// Puts a backslash before quotes and backslashes, so a\b becomes a\\b; other characters pass as
// they are.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

TimingOptions ParseTimingOptions(int argc, char** argv) {
  TimingOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Returns the text after the prefix. Empty means either another option or no value, so a bare
    // "--benchmark_out=" falls through to Usage.
    const auto value = [&](std::string_view name) -> std::string_view {
      return argument.starts_with(name) ? argument.substr(name.size()) : std::string_view();
    };
    if (auto v = value("--benchmark_repetitions="); !v.empty()) {
      // atoi gives 0 for text that is not a number; at least one repetition is kept because the
      // median and the extremes need a time to work on.
      options.repetitions = std::max(1, std::atoi(std::string(v).c_str()));
    } else if (auto t = value("--benchmark_min_time="); !t.empty()) {
      // Seconds, with or without Google Benchmark's "s" suffix.
      options.minTimeSeconds = std::atof(std::string(t).c_str());
    } else if (auto out = value("--benchmark_out="); !out.empty()) {
      options.outPath = std::string(out);
    } else if (!value("--benchmark_out_format=").empty() ||
               !value("--benchmark_enable_random_interleaving=").empty() ||
               !value("--benchmark_report_aggregates_only=").empty()) {
      // Always JSON, always interleaved, always aggregates.
    } else {
      Usage(argument);
    }
  }
  return options;
}

double CaseTimes::Median() const {
  // Sorts a copy, which leaves the times in the order they were taken. For 4, 1, 3, 2 the middle
  // index is 2 and the median (2 + 3) / 2 = 2.5.
  std::vector<double> sorted = milliseconds;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t middle = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

std::vector<CaseTimes> RunInterleaved(const std::vector<TimedCase>& cases,
                                      const TimingOptions& options) {
  std::vector<CaseTimes> results(cases.size());
  // Calibration, untimed as a figure: enough iterations that one
  // repetition lasts the minimum time, judged from one warm iteration.
  for (std::size_t c = 0; c < cases.size(); ++c) {
    // Run again before each repetition too, so it must bear repeated calls.
    cases[c].prepare();
    cases[c].iteration();
    // The floor of a microsecond avoids dividing by zero and bounds the count: at 0.5 s, no more
    // than about 500,000 iterations.
    const double once = std::max(TimeIterations(cases[c], 1), 1e-3);
    results[c].runName = cases[c].runName;
    // Rounded up: 0.5 s at 3 ms an iteration is 500 / 3, so 167 iterations. A minimum time of 0
    // still gives one.
    results[c].iterations = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(options.minTimeSeconds * 1000 / once)));
  }
  std::vector<std::size_t> order(cases.size());
  std::iota(order.begin(), order.end(), 0);
  // The fixed seed makes the sequence of orders the same on each run with the same number of
  // cases.
  std::mt19937 random(20261201);
  for (int repetition = 0; repetition < options.repetitions; ++repetition) {
    // Shuffles the indices, not the cases, so c still picks the matching entry in results.
    std::shuffle(order.begin(), order.end(), random);
    for (const std::size_t c : order) {
      cases[c].prepare();
      // One iteration to settle what the previous case left behind.
      cases[c].iteration();
      // Divided by the count, so cases with different iteration counts compare directly.
      results[c].milliseconds.push_back(TimeIterations(cases[c], results[c].iterations) /
                                        static_cast<double>(results[c].iterations));
    }
  }
  return results;
}

void WriteJson(const std::string& path, const std::vector<CaseTimes>& results,
               const std::vector<std::pair<std::string, std::string>>& context) {
  std::ofstream out(path);
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  out << "{\n  \"context\": {\n";
  for (const auto& [key, value] : context) {
    out << "    \"" << Escaped(key) << "\": \"" << Escaped(value) << "\",\n";
  }
  // Written last and without a comma, it closes the list after the trailing comma of each context
  // entry, and keeps the object valid when context is empty.
  out << "    \"library\": \"proclist interleaved_timer\"\n  },\n  \"benchmarks\": [";
  bool first = true;
  for (const CaseTimes& result : results) {
    const double median = result.Median();
    const auto [fastest, slowest] =
        std::minmax_element(result.milliseconds.begin(), result.milliseconds.end());
    // The separator goes before each entry but the first, so none trails. cpu_time repeats the
    // wall-clock median, as only steady_clock is read.
    out << (first ? "\n" : ",\n") << "    {\"name\": \"" << Escaped(result.runName)
        << "_median\", \"run_name\": \"" << Escaped(result.runName)
        << "\", \"run_type\": \"aggregate\", \"aggregate_name\": \"median\", \"repetitions\": "
        << result.milliseconds.size() << ", \"iterations\": " << result.iterations
        << ", \"real_time\": " << median << ", \"cpu_time\": " << median
        << ", \"time_unit\": \"ms\", \"fastest_ms\": " << *fastest
        << ", \"slowest_ms\": " << *slowest << "}";
    first = false;
  }
  out << "\n  ]\n}\n";
}

void PrintTable(const std::vector<CaseTimes>& results) {
  std::printf("%-48s %12s %12s %12s %10s\n", "case", "median ms", "fastest", "slowest",
              "iter x rep");
  for (const CaseTimes& result : results) {
    // Both iterators are dereferenced below, so a result must hold at least one time.
    const auto [fastest, slowest] =
        std::minmax_element(result.milliseconds.begin(), result.milliseconds.end());
    std::printf("%-48s %12.3f %12.3f %12.3f %5lld x %zu\n", result.runName.c_str(), result.Median(),
                *fastest, *slowest, static_cast<long long>(result.iterations),
                result.milliseconds.size());
  }
}

}  // namespace proclist::bench
