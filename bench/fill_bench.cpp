// The walk, the row texts and the list model together, over synthetic
// snapshots of 1,000, 10,000 and 100,000 records in both layouts; and the
// whole refresh (query, walk, texts, rows, count label) with no view, over
// the same counts. The cost per record must not grow with the count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "common/headless_form.h"
#include "common/realistic_values.h"
#include "common/synthetic_query.h"
#include "process_records.h"
#include "process_rows.h"
#include "support/record_builder.h"

namespace {

using proclist::RecordLayout;

const RecordLayout& LayoutOf(std::int64_t bits) {
  return bits == 32 ? proclist::kRecordLayout32 : proclist::kRecordLayout64;
}

// Built once per count and layout, outside every timing.
const std::vector<std::byte>& SnapshotOf(std::int64_t count, std::int64_t bits) {
  static std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::byte>> snapshots;
  auto& snapshot = snapshots[{count, bits}];
  if (snapshot.empty()) {
    snapshot = proclist::bench::RealisticSnapshot(static_cast<std::size_t>(count), LayoutOf(bits));
  }
  return snapshot;
}

// Each count keeps a list of its own, so its rows are reused from its own
// previous pass, as a refresh reuses the rows of the refresh before.
vcl::TListView& ListOf(std::int64_t count, std::int64_t bits) {
  static std::map<std::pair<std::int64_t, std::int64_t>, std::unique_ptr<vcl::TListView>> lists;
  auto& list = lists[{count, bits}];
  if (!list) list = std::make_unique<vcl::TListView>(nullptr);
  return *list;
}

void BM_Fill(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const std::int64_t bits = state.range(1);
  const std::vector<std::byte>& snapshot = SnapshotOf(count, bits);
  vcl::TListItems& items = ListOf(count, bits).Items();
  const proclist::ProcessRecords records(snapshot, testing_support::kFixtureBaseAddress,
                                         LayoutOf(bits));
  for (auto _ : state) {
    items.BeginUpdate();
    items.Clear();
    proclist::AddProcessRows(records, u",", items);
    items.EndUpdate();
    benchmark::ClobberMemory();
  }
  if (items.Count() != count) {
    std::fprintf(stderr, "the walk yielded %d of %lld records\n", items.Count(),
                 static_cast<long long>(count));
    std::exit(1);
  }
  state.counters["records"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations() * count);
}

struct RefreshCase {
  std::unique_ptr<proclist::bench::SyntheticSnapshot> snapshot;
  std::unique_ptr<proclist::bench::HeadlessForm> form;
};

RefreshCase& RefreshCaseOf(std::int64_t count) {
  static std::map<std::int64_t, RefreshCase> cases;
  RefreshCase& c = cases[count];
  if (!c.snapshot) {
    c.snapshot =
        std::make_unique<proclist::bench::SyntheticSnapshot>(static_cast<std::size_t>(count));
    c.form = std::make_unique<proclist::bench::HeadlessForm>();
  }
  return c;
}

void BM_RefreshNoView(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  RefreshCase& c = RefreshCaseOf(count);
  proclist::bench::ServeSyntheticSnapshot(*c.snapshot);
  for (auto _ : state) {
    c.form->Refresh();
    benchmark::ClobberMemory();
  }
  if (c.form->RowCount() != count) {
    std::fprintf(stderr, "the refresh made %d of %lld rows\n", c.form->RowCount(),
                 static_cast<long long>(count));
    std::exit(1);
  }
  state.counters["records"] = static_cast<double>(count);
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_Fill)
    ->ArgNames({"records", "layout"})
    ->ArgsProduct({{1000, 10000, 100000}, {32, 64}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshNoView)
    ->ArgNames({"records"})
    ->Args({1000})
    ->Args({10000})
    ->Args({100000})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
