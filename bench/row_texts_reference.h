// The row texts as a plain implementation would form them: each number
// printed with snprintf into a byte buffer, the thousands separators put in
// afterwards, and every text converted to UTF-16 with the program's own
// UTF-8 converter (the separator of at most 8 bytes). The yardstick for the real formatters, which
// must give exactly the same texts.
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

}  // namespace proclist::bench
