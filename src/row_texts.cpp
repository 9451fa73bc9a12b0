#include "row_texts.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>

namespace proclist {
namespace {

// The name's units are copied as bytes, which gives the right units only on
// a little-endian machine, as both build targets are.
static_assert(std::endian::native == std::endian::little);

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::u16string_view kKilobyteTail = u" KB";

// Makes room for `length` units at the end of `out`, growing it only when
// it must, and returns where they start, for the cell to be written there.
char16_t* Extend(std::u16string& out, std::size_t length) {
  const std::size_t start = out.size();
  out.append(length, u' ');
  return out.data() + start;
}

// Appends the ASCII text [begin, end) widened to UTF-16.
void AppendAscii(const char* begin, const char* end, std::u16string& out) {
  std::copy(begin, end, Extend(out, static_cast<std::size_t>(end - begin)));
}

void AppendDecimal(std::uint32_t value, std::u16string& out) {
  char digits[10];
  AppendAscii(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr, out);
}

// "%.2d" of a value in (-60, 60): two digits, after a sign if negative.
char* WriteTwoDigits(int value, char* p) {
  if (value < 0) {
    *p++ = '-';
    value = -value;
  }
  *p++ = static_cast<char>('0' + value / 10);
  *p++ = static_cast<char>('0' + value % 10);
  return p;
}

}  // namespace

void AppendNameCell(std::span<const std::byte> nameUnits, std::u16string& out) {
  const std::size_t length = nameUnits.size() / sizeof(char16_t);
  if (length == 0) {
    out.append(kUnnamedProcessCaption);
    return;
  }
  // The units may lie at any alignment in the snapshot.
  std::memcpy(Extend(out, length), nameUnits.data(), length * sizeof(char16_t));
}

void AppendPidCell(std::uint32_t processId, std::u16string& out) {
  AppendDecimal(processId, out);
}

void AppendMemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out) {
  char digits[20];
  const char* const digitsEnd =
      std::to_chars(std::begin(digits), std::end(digits), workingSetSize >> 10).ptr;
  const auto digitCount = static_cast<std::size_t>(digitsEnd - digits);
  char16_t* p = Extend(
      out, digitCount + (digitCount - 1) / 3 * thousandSeparator.size() + kKilobyteTail.size());
  // The leading group has one to three digits, every later one three, each
  // after a separator.
  const char* group = digits + (digitCount - 1) % 3 + 1;
  p = std::copy(std::cbegin(digits), group, p);
  for (; group != digitsEnd; group += 3) {
    p = std::copy(thousandSeparator.begin(), thousandSeparator.end(), p);
    p = std::copy(group, group + 3, p);
  }
  std::copy(kKilobyteTail.begin(), kKilobyteTail.end(), p);
}

void AppendThreadsCell(std::uint32_t threadCount, std::u16string& out) {
  AppendDecimal(threadCount, out);
}

void AppendCpuTimeCell(std::int64_t userTime, std::int64_t kernelTime, std::u16string& out) {
  // Garbage times must not be undefined behaviour: the sum wraps, as the
  // original run time's unchecked 64-bit addition does.
  const auto total = static_cast<std::int64_t>(static_cast<std::uint64_t>(userTime) +
                                               static_cast<std::uint64_t>(kernelTime));
  const std::int64_t seconds = total / kTicksPerSecond;
  // The hours of any total fit 10 characters with their sign, ":mm:ss" 8.
  char text[18];
  char* p = std::to_chars(text, text + 10, seconds / 3600).ptr;
  *p++ = ':';
  p = WriteTwoDigits(static_cast<int>(seconds / 60 % 60), p);
  *p++ = ':';
  p = WriteTwoDigits(static_cast<int>(seconds % 60), p);
  AppendAscii(text, p, out);
}

std::u16string_view FormatProcessCount(int rowCount,
                                       std::span<char16_t, kProcessCountTextCapacity> buffer) {
  char digits[11];
  const char* const digitsEnd = std::to_chars(std::begin(digits), std::end(digits), rowCount).ptr;
  char16_t* p = std::copy(kProcessCountPrefix.begin(), kProcessCountPrefix.end(), buffer.data());
  p = std::copy(std::cbegin(digits), digitsEnd, p);
  return {buffer.data(), static_cast<std::size_t>(p - buffer.data())};
}

}  // namespace proclist
