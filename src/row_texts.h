// The texts of one process row and of the count label.
//
// Pure functions of the field values and the thousands separator: no locale
// lookups, no state. Each cell is appended to `out`, after what it holds: a
// list row keeps all its texts in one string, and the cells are written
// straight into it, so a row refilled with texts that fit its storage
// allocates nothing. The digits come from std::to_chars. No text passed in
// may view `out` itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace proclist {

// The caption shown for a record without a name (the idle process). "Idel"
// is the program's own spelling, kept on purpose: users and their scripts
// know the row by it.
inline constexpr std::u16string_view kUnnamedProcessCaption = u"System Idel Process";

// The count label's text before the number.
inline constexpr std::u16string_view kProcessCountPrefix = u"プロセス数 : ";

// The name cell: the image name's UTF-16 code units as a record holds them
// (little-endian, at any alignment; an odd last byte is no unit), unchanged,
// or kUnnamedProcessCaption when there are none.
void AppendNameCell(std::span<const std::byte> nameUnits, std::u16string& out);

// The PID cell: unsigned decimal, no grouping ("0", "4", "4294967295").
void AppendPidCell(std::uint32_t processId, std::u16string& out);

// The memory cell: the working set in whole kilobytes (bytes >> 10), grouped
// in threes from the right with `thousandSeparator` (any length, may be
// empty), then " KB".
void AppendMemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out);

// The threads cell: unsigned decimal, no grouping.
void AppendThreadsCell(std::uint32_t threadCount, std::u16string& out);

// The CPU time cell: "h:mm:ss" of (userTime + kernelTime) in 100 ns units,
// truncated to whole seconds toward zero, in signed 64-bit arithmetic. Hours
// have no upper bound; a negative total (bad data) keeps its sign on each
// part, as "%d:%.2d:%.2d" would print it.
void AppendCpuTimeCell(std::int64_t userTime, std::int64_t kernelTime, std::u16string& out);

// The count label, kProcessCountPrefix followed by the count in signed
// decimal, in a caller's buffer and returned as a view of it: the caller
// hands the text on (to the label, which keeps its own copy), so nothing is
// allocated for it. The prefix and any int fit.
inline constexpr std::size_t kProcessCountTextCapacity = kProcessCountPrefix.size() + 11;
std::u16string_view FormatProcessCount(int rowCount,
                                       std::span<char16_t, kProcessCountTextCapacity> buffer);

}  // namespace proclist
