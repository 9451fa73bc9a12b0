// The cell writers as they were before std::to_chars, kept for one commit
// to compare the new writers with, text for text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "row_texts.h"

namespace proclist::previous {

using proclist::kProcessCountPrefix;
using proclist::kProcessCountTextCapacity;
using proclist::kUnnamedProcessCaption;

// The name cell: the name unchanged, or kUnnamedProcessCaption when empty.
void FormatNameCell(std::u16string_view name, std::u16string& out);

// The PID cell: unsigned decimal, no grouping ("0", "4", "4294967295").
void FormatPidCell(std::uint32_t processId, std::u16string& out);

// The memory cell: the working set in whole kilobytes (bytes >> 10), grouped
// in threes from the right with `thousandSeparator` (any length, may be
// empty), then " KB". The 64-bit overload serves 64-bit builds, whose
// records carry a 64-bit working set; for any 32-bit value both agree.
void FormatMemoryCell(std::uint32_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out);
void FormatMemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out);

// The threads cell: unsigned decimal, no grouping.
void FormatThreadsCell(std::uint32_t threadCount, std::u16string& out);

// The CPU time cell: "h:mm:ss" of (userTime + kernelTime) in 100 ns units,
// truncated to whole seconds toward zero, in signed 64-bit arithmetic. Hours
// have no upper bound; a negative total (bad data) keeps its sign on each
// part, as "%d:%.2d:%.2d" would print it.
void FormatCpuTimeCell(std::int64_t userTime, std::int64_t kernelTime, std::u16string& out);

// The number cells appended to `out` instead: the same texts, after what
// `out` holds, for a caller that keeps several texts in one string. They
// allocate nothing while the string has room for the text's fixed width
// after its end (7 code units for the PID and thread cells, 14 for the
// memory cell, 10 for the CPU time cell).
void AppendPidCell(std::uint32_t processId, std::u16string& out);
void AppendMemoryCell(std::uint32_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out);
void AppendMemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out);
void AppendThreadsCell(std::uint32_t threadCount, std::u16string& out);
void AppendCpuTimeCell(std::int64_t userTime, std::int64_t kernelTime, std::u16string& out);

// The count label: kProcessCountPrefix followed by the count in signed decimal.
void FormatProcessCount(int rowCount, std::u16string& out);

// The same text in a caller's buffer, returned as a view of it: for a caller
// that hands the text on (to the label, which keeps its own copy) and should
// allocate nothing for it. The prefix and any int fit.
std::u16string_view FormatProcessCount(int rowCount,
                                       std::span<char16_t, kProcessCountTextCapacity> buffer);

}  // namespace proclist::previous
