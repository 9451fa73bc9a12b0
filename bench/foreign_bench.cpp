// The refresh among processes of another user that are shaped to slow a
// viewer down, against the same refresh among as many plain ones
// (common/foreign_processes.h says how each is made):
//
//   BM_Refresh_Foreign/symlink_chain:300 and /plain:300
//   BM_Refresh_Foreign/deep_directory:2000 and /plain:2000
//
// and, to tell the shapes' cost from that of completing a cut name at all,
// among as many plain programs whose cut names argv[0] completes
// (/cut_name:300, /cut_name:2000).
//
// The refresh is the window's with no views (common/headless_form.h):
// TForm1::Button1Click over the real binding, so the Linux stand-in's size
// query and fill call read the real /proc, then the walk, the row texts,
// the rows and the count label. Only one population lives at a time: a
// case starts its own (untimed) when the one running is another, and then
// refreshes twice before it is timed, so that the stand-in's kept files
// and the list's rows are those of the table it is timed on.
//
//   bench_foreign [--symlink-chain=N] [--deep-directory=N] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "common/foreign_processes.h"
#include "common/headless_form.h"
#include "common/process_call_costs.h"
#include "common/sleeping_processes.h"

namespace {

using proclist::bench::ForeignProcesses;
using Shape = ForeignProcesses::Shape;

// Each foreign process ends by itself after this long, whatever happens
// to the benchmark.
constexpr unsigned kLifetimeSeconds = 900;
constexpr int kWarmUpRefreshes = 2;
// Lookups of the exe link's text measured per case: some take milliseconds.
constexpr std::size_t kLookups = 20;

std::unique_ptr<ForeignProcesses> population;
std::unique_ptr<proclist::bench::HeadlessForm> form;

void Refresh(benchmark::State& state, Shape shape, std::size_t count) {
  if (population->Count() == 0 || population->CurrentShape() != shape ||
      population->Count() != count) {
    try {
      population->Start(shape, count);
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      return;
    }
    for (int i = 0; i < kWarmUpRefreshes; ++i) form->Refresh();
  }
  for (auto _ : state) {
    form->Refresh();
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = form->RowCount();
  state.counters["foreign"] = static_cast<double>(population->Count());
  state.counters["foreign_uid"] = population->Uid();
  // The text a viewer must not look up, and what each call a scan may make
  // costs for one of these processes.
  state.counters["exe_text_bytes"] = static_cast<double>(population->ExeLinkText().size());
  const proclist::bench::ProcessCallCosts costs =
      proclist::bench::MeasureProcessCalls(population->Processes(), kLookups);
  state.counters["stat_us"] = costs.stat;
  state.counters["statm_us"] = costs.statm;
  state.counters["cmdline_us"] = costs.cmdline;
  state.counters["exe_link_us"] = costs.exeLink;
  state.counters["exe_statx_us"] = costs.exeStatx;
  state.counters["text_lookup_us"] = costs.textLookup;
}

std::size_t CountArgument(int& argc, char** argv, std::string_view flag, std::size_t fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with(flag)) continue;
    std::size_t value = fallback;
    const std::string_view number = argument.substr(flag.size());
    std::from_chars(number.data(), number.data() + number.size(), value);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value;
  }
  return fallback;
}

void Register(Shape shape, std::size_t count) {
  const std::string name =
      "BM_Refresh_Foreign/" + std::string(ShapeName(shape)) + ":" + std::to_string(count);
  benchmark::RegisterBenchmark(name.c_str(), Refresh, shape, count)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t chain = CountArgument(argc, argv, "--symlink-chain=", 300);
  const std::size_t deep = CountArgument(argc, argv, "--deep-directory=", 2000);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    population = std::make_unique<ForeignProcesses>(kLifetimeSeconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_foreign: %s\n", error.what());
    return 1;
  }
  form = std::make_unique<proclist::bench::HeadlessForm>();
  if (chain > 0) {
    Register(Shape::kSymlinkChain, chain);
    Register(Shape::kPlain, chain);
    Register(Shape::kCutName, chain);
  }
  if (deep > 0) {
    Register(Shape::kDeepDirectory, deep);
    Register(Shape::kPlain, deep);
    Register(Shape::kCutName, deep);
  }
  benchmark::AddCustomContext("own_processes", std::to_string(proclist::bench::CountProcesses()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  form.reset();
  population.reset();
  return 0;
}
