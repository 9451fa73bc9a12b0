// Memory: heap allocations per refresh, counted by a replaced global
// operator new, and resident memory before and after 10,000 refreshes of
// the real process table. Goal: one allocation per refresh (the snapshot)
// once the rows have grown to fit, and no growth.
//
// The real table's allocations are split in two: those the stand-in query
// makes inside its calls (its own buffers), and those of the refresh
// itself (the snapshot and any row that needs more room than last time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "common/counting_allocator.h"
#include "common/headless_form.h"
#include "common/synthetic_query.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "support/single_query_loader.h"
#include "vcl/comctrls.h"

namespace {

using proclist::bench::AllocationMeter;

double ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  double size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024;
}

double Median(std::vector<std::uint64_t> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

// The platform's query, with its own allocations counted apart, and the
// heap it holds: all the time, and from the size query to the fill call.
proclist::NtQuerySystemInformationFunction platformQuery = nullptr;
std::uint64_t queryAllocations = 0;
std::int64_t heldByQuery = 0;
std::int64_t heldBetweenCalls = 0;

proclist::NtStatus PROCLIST_NTAPI CountingQuery(std::uint32_t informationClass, void* buffer,
                                                std::uint32_t bufferLength,
                                                std::uint32_t* returnLength) {
  const AllocationMeter meter;
  const proclist::NtStatus status =
      platformQuery(informationClass, buffer, bufferLength, returnLength);
  const proclist::bench::AllocationCount used = meter.Take();
  queryAllocations += used.allocations;
  heldByQuery += used.liveBytes;
  if (buffer == nullptr) heldBetweenCalls = heldByQuery;
  return status;
}

void BindCountingPlatformQuery() {
  // The program's own binding finds the platform's query first (bound anew:
  // an earlier benchmark may have left it bound to its synthetic query);
  // then the counting query goes behind it.
  proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
  try {
    platformQuery = proclist::BoundNtQuerySystemInformation();
  } catch (const vcl::Exception&) {
    std::fprintf(stderr, "the platform has no NtQuerySystemInformation\n");
    std::exit(1);
  }
  static testing_support::SingleQueryLoader loader(&CountingQuery);
  proclist::RebindNtQuerySystemInformationForTesting(loader);
}

// A fixed table of 10,000 synthetic records: after the first refresh every
// row's texts fit, so each refresh must make exactly one allocation.
void BM_Memory_SyntheticSteady(benchmark::State& state) {
  const proclist::bench::SyntheticSnapshot snapshot(10'000);
  proclist::bench::ServeSyntheticSnapshot(snapshot);
  proclist::bench::HeadlessForm form;
  AllocationMeter first;
  form.Refresh();
  const auto firstRefresh = first.Take().allocations;
  std::vector<std::uint64_t> perRefresh(static_cast<std::size_t>(state.max_iterations));
  std::size_t done = 0;
  // From the second timed refresh on: by then the allocator serves the
  // snapshot from its heap, not a fresh mapping, and the benchmark library
  // has made its own allocations.
  double residentBefore = ResidentKilobytes();  // the stream library's first use
  std::int64_t liveBefore = 0;
  std::int64_t liveAfter = 0;  // inside the loop: the library allocates as it ends
  for (auto _ : state) {
    const AllocationMeter meter;
    form.Refresh();
    perRefresh[done++] = meter.Take().allocations;
    liveAfter = proclist::bench::Allocations().liveBytes;
    if (done == 1) {
      residentBefore = ResidentKilobytes();
      liveBefore = proclist::bench::Allocations().liveBytes;
    }
  }
  state.counters["resident_before_kb"] = residentBefore;
  state.counters["resident_after_kb"] = ResidentKilobytes();
  state.counters["live_heap_growth_bytes"] = static_cast<double>(liveAfter - liveBefore);
  state.counters["first_refresh_allocations"] = static_cast<double>(firstRefresh);
  state.counters["allocations_median"] = Median(perRefresh);
  state.counters["allocations_max"] =
      static_cast<double>(*std::max_element(perRefresh.begin(), perRefresh.end()));
  state.counters["rows"] = form.RowCount();
}

// What a row costs: the live heap the first refresh of 10,000 synthetic
// rows leaves (the rows' objects in their list and every text's storage;
// the snapshot is gone by then), per row.
void BM_Memory_RowBytes(benchmark::State& state) {
  const proclist::bench::SyntheticSnapshot snapshot(10'000);
  proclist::bench::ServeSyntheticSnapshot(snapshot);
  double perRow = 0;
  for (auto _ : state) {
    proclist::bench::HeadlessForm form;
    const std::int64_t before = proclist::bench::Allocations().liveBytes;
    form.Refresh();
    perRow =
        static_cast<double>(proclist::bench::Allocations().liveBytes - before) / form.RowCount();
  }
  state.counters["heap_bytes_per_row"] = perRow;
  state.counters["row_object_bytes"] = sizeof(vcl::TListItem);
}

// The machine's own process table through the real stand-in, 10,000 times.
void BM_Memory_RealTable(benchmark::State& state) {
  BindCountingPlatformQuery();
  proclist::bench::HeadlessForm form;
  // The bench's own records, in full before the first measurement.
  // (written, so their pages are resident already).
  const auto refreshes = static_cast<std::size_t>(state.max_iterations);
  std::vector<std::uint64_t> inRefresh(refreshes), inQuery(refreshes);
  std::size_t done = 0;
  for (int i = 0; i < 100; ++i) form.Refresh();  // rows and buffers grown to fit
  ResidentKilobytes();                           // the stream library's first use
  const double residentBefore = ResidentKilobytes();
  const std::int64_t liveBefore = proclist::bench::Allocations().liveBytes;
  const int rowsBefore = form.RowCount();
  int fewestRows = rowsBefore, mostRows = rowsBefore;
  std::int64_t liveAfter = liveBefore;
  for (auto _ : state) {
    queryAllocations = 0;
    const AllocationMeter meter;
    form.Refresh();
    const std::uint64_t all = meter.Take().allocations;
    inQuery[done] = queryAllocations;
    inRefresh[done] = all - queryAllocations;
    ++done;
    fewestRows = std::min(fewestRows, form.RowCount());
    mostRows = std::max(mostRows, form.RowCount());
    liveAfter = proclist::bench::Allocations().liveBytes;  // before the library's own
  }
  const double residentAfter = ResidentKilobytes();
  inRefresh.resize(done);
  inQuery.resize(done);

  const auto exactlyOne = std::count(inRefresh.begin(), inRefresh.end(), 1);
  state.counters["refresh_allocations_median"] = Median(inRefresh);
  state.counters["refresh_allocations_max"] =
      static_cast<double>(*std::max_element(inRefresh.begin(), inRefresh.end()));
  state.counters["refreshes_with_one_allocation"] = static_cast<double>(exactlyOne);
  state.counters["query_allocations_median"] = Median(inQuery);
  state.counters["query_allocations_max"] =
      static_cast<double>(*std::max_element(inQuery.begin(), inQuery.end()));
  state.counters["resident_before_kb"] = residentBefore;
  state.counters["resident_after_kb"] = residentAfter;
  state.counters["rows"] = form.RowCount();
  state.counters["rows_before"] = rowsBefore;
  state.counters["rows_fewest"] = fewestRows;
  state.counters["rows_most"] = mostRows;
  state.counters["live_heap_before_kb"] = static_cast<double>(liveBefore) / 1024;
  state.counters["live_heap_after_kb"] = static_cast<double>(liveAfter) / 1024;
  // The stand-in's own heap while the caller allocates its buffer, beyond
  // what it holds between refreshes (its fixed buffers), per process; and
  // what it holds between refreshes.
  state.counters["stand_in_held_bytes_per_process"] =
      static_cast<double>(heldBetweenCalls - heldByQuery) / form.RowCount();
  state.counters["stand_in_held_between_refreshes_bytes"] = static_cast<double>(heldByQuery);
}

BENCHMARK(BM_Memory_RowBytes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory_SyntheticSteady)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory_RealTable)->Iterations(10'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
