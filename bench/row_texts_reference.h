// The row texts as a plain implementation would form them, the yardstick
// for the program's cell writers, which must give exactly the same texts:
// each number printed with snprintf into a byte buffer and converted to
// UTF-16 with the program's own UTF-8 converter (the memory's digits
// widened one by one, with the thousands separators between the groups),
// each text in a string of its own.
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
                      std::u16string_view thousandSeparator, ReferenceRow& row);

}  // namespace proclist::bench
