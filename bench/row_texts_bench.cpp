// Row texts: the five cells of one record, by the program's cell writers
// and by a plain snprintf reference, over the same spread of values. Both
// must form the same texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/realistic_values.h"
#include "row_texts.h"
#include "row_texts_reference.h"
#include "utf.h"

namespace {

using proclist::bench::ReferenceRow;

struct Values {
  std::u16string name;
  std::uint32_t processId;
  std::uint64_t workingSetSize;
  std::uint32_t threadCount;
  std::int64_t userTime;
  std::int64_t kernelTime;
};

// A power of two, so the next record is one mask away; large enough that
// the branch predictor cannot learn the sequence.
constexpr std::size_t kValueCount = 4096;

const std::vector<Values>& AllValues() {
  static const std::vector<Values> values = [] {
    std::vector<Values> result;
    for (const auto& record : proclist::bench::RealisticRecords(kValueCount)) {
      result.push_back({record.name, static_cast<std::uint32_t>(record.processId),
                        record.workingSetSize, record.threadCount, record.userTime,
                        record.kernelTime});
    }
    return result;
  }();
  return values;
}

std::span<const std::byte> NameUnits(const Values& v) {
  return std::as_bytes(std::span(v.name.data(), v.name.size()));
}

// The program's five cells appended to one string, as a list row keeps them.
void AppendProgramRow(const Values& v, std::u16string_view separator, std::u16string& row) {
  proclist::AppendNameCell(NameUnits(v), row);
  proclist::AppendPidCell(v.processId, row);
  proclist::AppendMemoryCell(v.workingSetSize, separator, row);
  proclist::AppendThreadsCell(v.threadCount, row);
  proclist::AppendCpuTimeCell(v.userTime, v.kernelTime, row);
}

void FormReference(const Values& v, std::u16string_view separator, ReferenceRow& row) {
  proclist::bench::FormReferenceRow(v.name, v.processId, v.workingSetSize, v.threadCount,
                                    v.userTime, v.kernelTime, separator, row);
}

// A figure for texts that differ from the reference's would mean nothing.
void CheckSameTexts(std::u16string_view separator) {
  ReferenceRow reference;
  std::u16string program;
  for (const Values& v : AllValues()) {
    program.clear();
    AppendProgramRow(v, separator, program);
    FormReference(v, separator, reference);
    const std::u16string expected =
        reference.name + reference.pid + reference.memory + reference.threads + reference.cpuTime;
    if (program != expected) {
      std::fprintf(stderr, "row texts differ from the reference:\n  '%s'\n  '%s'\n",
                   proclist::Utf16ToUtf8(program).c_str(), proclist::Utf16ToUtf8(expected).c_str());
      std::exit(1);
    }
  }
}

// One row formed per iteration, record after record, into the same reused
// storage.
template <typename Row, typename Form>
void FormRows(benchmark::State& state, Form form) {
  const std::vector<Values>& values = AllValues();
  Row row;
  std::size_t next = 0;
  for (auto _ : state) {
    form(values[next], row);
    benchmark::DoNotOptimize(row);
    next = (next + 1) & (kValueCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RowTexts_Program(benchmark::State& state) {
  FormRows<std::u16string>(state, [](const Values& v, std::u16string& row) {
    row.clear();
    AppendProgramRow(v, u",", row);
  });
}

void BM_RowTexts_Reference(benchmark::State& state) {
  FormRows<ReferenceRow>(state,
                         [](const Values& v, ReferenceRow& row) { FormReference(v, u",", row); });
}

BENCHMARK(BM_RowTexts_Program)->UseRealTime();
BENCHMARK(BM_RowTexts_Reference)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  CheckSameTexts(u",");
  CheckSameTexts(u"\u202F");  // a narrow no-break space
  CheckSameTexts(u"''");
  CheckSameTexts(u"");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
