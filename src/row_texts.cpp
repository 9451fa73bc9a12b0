#include "row_texts.h"

#include <array>
#include <bit>
#include <cstddef>

namespace proclist {
namespace {

// Each text is written right to left straight into `out`, sized once to its
// final length: no scratch copy, and no allocation once `out` has grown.
// These run five times per process on every refresh.

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000,
                                          10000000000000000000u};

// The number of decimal digits of `value` (1 for 0), without dividing:
// log10 estimated from the bit width (1233 / 4096 ~ log10 2), then corrected.
template <typename Unsigned>
std::size_t DigitCount(Unsigned value) {
  const Unsigned nonZero = value | 1u;  // 0 has one digit, as 1 has
  const auto estimate = (static_cast<unsigned>(std::bit_width(nonZero)) * 1233) >> 12;
  return estimate + 1 - (nonZero < kPowersOfTen[estimate] ? 1 : 0);
}

// Writes the digits of `value` so that they end just before `end`, and
// returns where they start. Two digits per division halves the chain of
// dependent divisions; the 32-bit form keeps the i686 build off its 64-bit
// division helper for the common fields.
template <typename Unsigned>
char16_t* WriteDigitsBackwards(Unsigned value, char16_t* end) {
  char16_t* p = end;
  while (value >= 100) {
    const auto pair = static_cast<unsigned>(value % 100) * 2;
    value /= 100;
    *--p = static_cast<char16_t>(kDigitPairs[pair + 1]);
    *--p = static_cast<char16_t>(kDigitPairs[pair]);
  }
  if (value >= 10) {
    const auto pair = static_cast<unsigned>(value) * 2;
    *--p = static_cast<char16_t>(kDigitPairs[pair + 1]);
    *--p = static_cast<char16_t>(kDigitPairs[pair]);
  } else {
    *--p = static_cast<char16_t>(u'0' + value);
  }
  return p;
}

// The magnitude of a signed value, without overflow for the most negative one.
std::uint64_t Magnitude(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return value < 0 ? 0 - bits : bits;
}

// Resizes `out` to `length` and returns the end of its text.
char16_t* Resize(std::u16string& out, std::size_t length) {
  out.resize(length);
  return out.data() + length;
}

void AssignUnsigned(std::uint32_t value, std::u16string& out) {
  WriteDigitsBackwards(value, Resize(out, DigitCount(value)));
}

// "%.2d" of a value in (-60, 60): two digits, after a sign if negative.
char16_t* WriteTwoDigitsBackwards(int value, char16_t* end) {
  const auto pair = static_cast<unsigned>(value < 0 ? -value : value) * 2;
  char16_t* p = end;
  *--p = static_cast<char16_t>(kDigitPairs[pair + 1]);
  *--p = static_cast<char16_t>(kDigitPairs[pair]);
  if (value < 0) *--p = u'-';
  return p;
}

template <typename Unsigned>
void AssignKilobytes(Unsigned kilobytes, std::u16string_view separator, std::u16string& out) {
  constexpr std::u16string_view kTail = u" KB";
  const std::size_t digitCount = DigitCount(kilobytes);
  const std::size_t separatorCount = (digitCount - 1) / 3;
  char16_t* p =
      Resize(out, digitCount + separatorCount * separator.size() + kTail.size()) - kTail.size();
  p[0] = kTail[0];
  p[1] = kTail[1];
  p[2] = kTail[2];
  // Whole groups of three from the right, each after its separator; the
  // leading group, of one to three digits, last.
  while (kilobytes >= 1000) {
    const auto group = static_cast<unsigned>(kilobytes % 1000);
    kilobytes /= 1000;
    const unsigned pair = group % 100 * 2;
    *--p = static_cast<char16_t>(kDigitPairs[pair + 1]);
    *--p = static_cast<char16_t>(kDigitPairs[pair]);
    *--p = static_cast<char16_t>(u'0' + group / 100);
    if (separator.size() == 1) {
      *--p = separator[0];
    } else {
      p -= separator.size();
      separator.copy(p, separator.size());
    }
  }
  WriteDigitsBackwards(kilobytes, p);
}

}  // namespace

void FormatNameCell(std::u16string_view name, std::u16string& out) {
  const std::u16string_view text = name.empty() ? kUnnamedProcessCaption : name;
  // Resized and moved rather than assigned: assign takes the string's general
  // replace path, and a move stays right when `name` views `out` itself.
  std::char_traits<char16_t>::move(Resize(out, text.size()) - text.size(), text.data(),
                                   text.size());
}

void FormatPidCell(std::uint32_t processId, std::u16string& out) {
  AssignUnsigned(processId, out);
}

void FormatMemoryCell(std::uint32_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out) {
  AssignKilobytes(static_cast<std::uint32_t>(workingSetSize >> 10), thousandSeparator, out);
}

void FormatMemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out) {
  if (workingSetSize <= UINT32_MAX) {
    FormatMemoryCell(static_cast<std::uint32_t>(workingSetSize), thousandSeparator, out);
  } else {
    AssignKilobytes(workingSetSize >> 10, thousandSeparator, out);
  }
}

void FormatThreadsCell(std::uint32_t threadCount, std::u16string& out) {
  AssignUnsigned(threadCount, out);
}

void FormatCpuTimeCell(std::int64_t userTime, std::int64_t kernelTime, std::u16string& out) {
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  // Garbage times must not be undefined behaviour: the sum wraps, as the
  // original run time's unchecked 64-bit addition does.
  const auto total = static_cast<std::int64_t>(static_cast<std::uint64_t>(userTime) +
                                               static_cast<std::uint64_t>(kernelTime));
  const std::int64_t seconds = total / kTicksPerSecond;
  const std::int64_t hours = seconds / 3600;
  // The rest lies in (-3600, 3600), so 32-bit arithmetic does from here.
  const auto secondsOfHour = static_cast<int>(seconds - hours * 3600);
  const int minutes = secondsOfHour / 60;
  const int secs = secondsOfHour - minutes * 60;
  // |hours| <= 2^63 / 10^7 / 3600, well inside 32 bits.
  const auto hourMagnitude = static_cast<std::uint32_t>(Magnitude(hours));

  const std::size_t length =
      (hours < 0) + DigitCount(hourMagnitude) + 1 + (minutes < 0) + 2 + 1 + (secs < 0) + 2;
  char16_t* p = WriteTwoDigitsBackwards(secs, Resize(out, length));
  *--p = u':';
  p = WriteTwoDigitsBackwards(minutes, p);
  *--p = u':';
  p = WriteDigitsBackwards(hourMagnitude, p);
  if (hours < 0) *--p = u'-';
}

std::u16string_view FormatProcessCount(int rowCount,
                                       std::span<char16_t, kProcessCountTextCapacity> buffer) {
  const auto magnitude = static_cast<std::uint32_t>(Magnitude(rowCount));
  const std::size_t length = kProcessCountPrefix.size() + (rowCount < 0) + DigitCount(magnitude);
  char16_t* p = WriteDigitsBackwards(magnitude, buffer.data() + length);
  if (rowCount < 0) *--p = u'-';
  kProcessCountPrefix.copy(buffer.data(), kProcessCountPrefix.size());
  return {buffer.data(), length};
}

void FormatProcessCount(int rowCount, std::u16string& out) {
  std::array<char16_t, kProcessCountTextCapacity> buffer;
  out.assign(FormatProcessCount(rowCount, buffer));
}

std::u16string NameCell(std::u16string_view name) {
  std::u16string out;
  FormatNameCell(name, out);
  return out;
}

std::u16string PidCell(std::uint32_t processId) {
  std::u16string out;
  FormatPidCell(processId, out);
  return out;
}

std::u16string MemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator) {
  std::u16string out;
  FormatMemoryCell(workingSetSize, thousandSeparator, out);
  return out;
}

std::u16string ThreadsCell(std::uint32_t threadCount) {
  std::u16string out;
  FormatThreadsCell(threadCount, out);
  return out;
}

std::u16string CpuTimeCell(std::int64_t userTime, std::int64_t kernelTime) {
  std::u16string out;
  FormatCpuTimeCell(userTime, kernelTime, out);
  return out;
}

std::u16string ProcessCountText(int rowCount) {
  std::u16string out;
  FormatProcessCount(rowCount, out);
  return out;
}

}  // namespace proclist
