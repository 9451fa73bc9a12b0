// Row texts: the five cells of one record, by the program's formatters and
// by the two references (snprintf, std::to_chars), over the same spread of
// values. All must form the same texts; the program's must be the faster by
// far.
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

// The program's cells, each in a cell of its own for the comparison.
void FormProgramRow(const Values& v, std::u16string_view separator, ReferenceRow& row) {
  row.name.clear();
  proclist::AppendNameCell(std::as_bytes(std::span(v.name.data(), v.name.size())), row.name);
  row.pid.clear();
  proclist::AppendPidCell(v.processId, row.pid);
  row.memory.clear();
  proclist::AppendMemoryCell(v.workingSetSize, separator, row.memory);
  row.threads.clear();
  proclist::AppendThreadsCell(v.threadCount, row.threads);
  row.cpuTime.clear();
  proclist::AppendCpuTimeCell(v.userTime, v.kernelTime, row.cpuTime);
}

void FormReference(const Values& v, std::string_view separator, ReferenceRow& row) {
  proclist::bench::FormReferenceRow(v.name, v.processId, v.workingSetSize, v.threadCount,
                                    v.userTime, v.kernelTime, separator, row);
}

void FormToCharsReference(const Values& v, std::u16string_view separator, ReferenceRow& row) {
  proclist::bench::FormToCharsReferenceRow(v.name, v.processId, v.workingSetSize, v.threadCount,
                                           v.userTime, v.kernelTime, separator, row);
}

// The five cells in one line, for a report.
std::string Joined(const ReferenceRow& row) {
  return proclist::Utf16ToUtf8(row.name + u" | " + row.pid + u" | " + row.memory + u" | " +
                               row.threads + u" | " + row.cpuTime);
}

void ExpectSame(const ReferenceRow& program, const ReferenceRow& reference, const char* what) {
  if (program.name != reference.name || program.pid != reference.pid ||
      program.memory != reference.memory || program.threads != reference.threads ||
      program.cpuTime != reference.cpuTime) {
    std::fprintf(stderr, "row texts differ from the %s reference:\n  '%s'\n  '%s'\n", what,
                 Joined(program).c_str(), Joined(reference).c_str());
    std::exit(1);
  }
}

// A figure for texts that differ from a reference's would mean nothing.
void CheckSameTexts(std::u16string_view separator) {
  const std::string separatorUtf8 = proclist::Utf16ToUtf8(separator);
  ReferenceRow program, reference, toCharsReference;
  for (const Values& v : AllValues()) {
    FormProgramRow(v, separator, program);
    FormReference(v, separatorUtf8, reference);
    FormToCharsReference(v, separator, toCharsReference);
    ExpectSame(program, reference, "snprintf");
    ExpectSame(program, toCharsReference, "to_chars");
  }
}

// One row formed per iteration, record after record, into the same reused
// cells.
template <typename Form>
void FormRows(benchmark::State& state, Form form) {
  const std::vector<Values>& values = AllValues();
  ReferenceRow row;
  std::size_t next = 0;
  for (auto _ : state) {
    form(values[next], row);
    benchmark::DoNotOptimize(row);
    next = (next + 1) & (kValueCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RowTexts_Program(benchmark::State& state) {
  FormRows(state, [](const Values& v, ReferenceRow& row) { FormProgramRow(v, u",", row); });
}

void BM_RowTexts_Reference(benchmark::State& state) {
  FormRows(state, [](const Values& v, ReferenceRow& row) { FormReference(v, ",", row); });
}

void BM_RowTexts_ToCharsReference(benchmark::State& state) {
  FormRows(state, [](const Values& v, ReferenceRow& row) { FormToCharsReference(v, u",", row); });
}

BENCHMARK(BM_RowTexts_Program)->UseRealTime();
BENCHMARK(BM_RowTexts_Reference)->UseRealTime();
BENCHMARK(BM_RowTexts_ToCharsReference)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  CheckSameTexts(u",");
  CheckSameTexts(u"\u202F");  // a narrow no-break space, three bytes in UTF-8
  CheckSameTexts(u"");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
