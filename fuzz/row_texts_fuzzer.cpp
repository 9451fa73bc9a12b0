// libFuzzer harness for the row texts: for any field values, separator and
// name, the program's five cells are byte for byte those of the plain
// snprintf formatter of the benchmarks (bench/row_texts_reference.cpp), and
// what the string held before them stays.
//
// Input: one mode byte, the fields (little-endian: PID 4 bytes, working set
// 8, threads 4, user time 8, kernel time 8), then UTF-16 code units (two
// bytes each, little-endian): first the separator, then the name.
//   mode bits 0-1   the separator's length in code units (0 to 3)
//   mode bit 2      append the cells after the texts of earlier inputs
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "row_texts.h"
#include "row_texts_reference.h"
#include "utf.h"

namespace {

using proclist::bench::ReferenceRow;

constexpr std::size_t kFieldsLength = 1 + 4 + 8 + 4 + 8 + 8;

template <typename Integer>
Integer Read(const std::uint8_t*& p) {
  Integer value;
  std::memcpy(&value, p, sizeof value);
  p += sizeof value;
  return value;
}

std::u16string ReadUnits(const std::uint8_t* p, std::size_t count) {
  std::u16string units(count, u'\0');
  for (std::size_t i = 0; i < count; ++i) {
    units[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  }
  return units;
}

void Expect(const std::u16string& program, const std::u16string& reference, const char* cell) {
  if (program == reference) return;
  std::fprintf(stderr, "row_texts_fuzzer: %s cell '%s', expected '%s'\n", cell,
               proclist::Utf16ToUtf8(program).c_str(), proclist::Utf16ToUtf8(reference).c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kFieldsLength) return 0;
  const std::uint8_t* p = data;
  const std::uint8_t mode = Read<std::uint8_t>(p);
  const auto processId = Read<std::uint32_t>(p);
  const auto workingSetSize = Read<std::uint64_t>(p);
  const auto threadCount = Read<std::uint32_t>(p);
  const auto userTime = Read<std::int64_t>(p);
  const auto kernelTime = Read<std::int64_t>(p);
  const std::size_t unitCount = (size - kFieldsLength) / 2;
  const std::size_t separatorLength = std::min<std::size_t>(mode & 3u, unitCount);
  const std::u16string separator = ReadUnits(p, separatorLength);
  const std::u16string name = ReadUnits(p + 2 * separatorLength, unitCount - separatorLength);

  ReferenceRow reference;
  proclist::bench::FormReferenceRow(name, processId, workingSetSize, threadCount, userTime,
                                    kernelTime, separator, reference);

  // The cells appended to one string, kept from one input to the next as a
  // refresh keeps its rows: after the texts of earlier inputs (up to a
  // bound), or cleared first.
  static std::u16string row;
  if ((mode & 4u) == 0 || row.size() > 4096) row.clear();
  const std::u16string before = row;
  std::size_t start = row.size();
  const auto next = [&start]() {
    const std::u16string cell = row.substr(start);
    start = row.size();
    return cell;
  };
  proclist::AppendNameCell(std::as_bytes(std::span(name.data(), name.size())), row);
  Expect(next(), reference.name, "name");
  proclist::AppendPidCell(processId, row);
  Expect(next(), reference.pid, "PID");
  proclist::AppendMemoryCell(workingSetSize, separator, row);
  Expect(next(), reference.memory, "memory");
  proclist::AppendThreadsCell(threadCount, row);
  Expect(next(), reference.threads, "threads");
  proclist::AppendCpuTimeCell(userTime, kernelTime, row);
  Expect(next(), reference.cpuTime, "CPU time");
  Expect(row.substr(0, before.size()), before, "earlier texts");
  return 0;
}
