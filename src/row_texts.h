// The texts of one process row and of the count label.
//
// Pure functions of the field values and the thousands separator: no locale
// lookups, no state, no formatting library. Each Format* function assigns its
// text to `out`, reusing the string's storage, so a refresh that refills the
// same rows allocates nothing once the strings have grown to fit. The name,
// memory and CPU time cells grow once to hold 32, 14 and 10 code units,
// which their fast paths write in; the PID and thread cells stay within the
// string's own storage.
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
inline constexpr std::size_t kProcessCountTextCapacity = kProcessCountPrefix.size() + 11;
std::u16string_view FormatProcessCount(int rowCount,
                                       std::span<char16_t, kProcessCountTextCapacity> buffer);

}  // namespace proclist
