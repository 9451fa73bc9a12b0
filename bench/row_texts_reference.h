// The row texts as plain implementations would form them, the yardsticks for
// the real formatters, which must give exactly the same texts:
//
// - FormReferenceRow: each number printed with snprintf into a byte buffer,
//   the thousands separators put in afterwards, and every text converted to
//   UTF-16 with the program's own UTF-8 converter (the separator of at most
//   8 bytes).
// - FormToCharsReferenceRow: the best the standard library offers without a
//   formatter of one's own: std::to_chars per number into a byte buffer,
//   grouping and padding by hand, each text widened once into its reused
//   string, sized once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace proclist::bench {

struct ReferenceRow {
  std::u16string name, pid, memory, threads, cpuTime;
};

void FormReferenceRow(std::u16string_view name, std::uint32_t processId,
                      std::uint64_t workingSetSize, std::uint32_t threadCount,
                      std::int64_t userTime, std::int64_t kernelTime,
                      std::string_view thousandSeparatorUtf8, ReferenceRow& row);

void FormToCharsReferenceRow(std::u16string_view name, std::uint32_t processId,
                             std::uint64_t workingSetSize, std::uint32_t threadCount,
                             std::int64_t userTime, std::int64_t kernelTime,
                             std::u16string_view thousandSeparator, ReferenceRow& row);

}  // namespace proclist::bench
