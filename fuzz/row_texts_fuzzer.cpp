// libFuzzer harness for the row texts: for any field values, separator and
// name, the program's five cells are byte for byte those of the plain
// std::to_chars formatter of the benchmarks (bench/row_texts_reference.cpp).
// The program's cells are kept from one input to the next, as a refresh
// keeps its rows, so every text is also formed over every earlier one.
//
// Input: one mode byte, the fields (little-endian: PID 4 bytes, working set
// 8, threads 4, user time 8, kernel time 8), then UTF-16 code units (two
// bytes each, little-endian): first the separator, then the name.
//   mode bits 0-1   the separator's length in code units (0 to 3)
//   mode bit 2      form the name from a view of its own cell
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
  proclist::bench::FormToCharsReferenceRow(name, processId, workingSetSize, threadCount, userTime,
                                           kernelTime, separator, reference);

  static ReferenceRow program;
  if ((mode & 4u) != 0) {
    // The name, put in the cell first, then formed from a view of it.
    program.name = name;
    proclist::FormatNameCell(program.name, program.name);
  } else {
    proclist::FormatNameCell(name, program.name);
  }
  Expect(program.name, reference.name, "name");
  proclist::FormatPidCell(processId, program.pid);
  Expect(program.pid, reference.pid, "PID");
  proclist::FormatMemoryCell(workingSetSize, separator, program.memory);
  Expect(program.memory, reference.memory, "memory");
  if (workingSetSize <= UINT32_MAX) {
    proclist::FormatMemoryCell(static_cast<std::uint32_t>(workingSetSize), separator,
                               program.memory);
    Expect(program.memory, reference.memory, "memory (32-bit)");
  }
  proclist::FormatThreadsCell(threadCount, program.threads);
  Expect(program.threads, reference.threads, "threads");
  proclist::FormatCpuTimeCell(userTime, kernelTime, program.cpuTime);
  Expect(program.cpuTime, reference.cpuTime, "CPU time");
  return 0;
}
