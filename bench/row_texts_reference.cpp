#include "row_texts_reference.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "row_texts.h"
#include "utf.h"

namespace proclist::bench {
namespace {

void AssignUtf16(std::string_view utf8, std::u16string& out) {
  out.clear();
  AppendUtf8AsUtf16(utf8, out);
}

// Digits are ASCII: widening each byte is the whole conversion.
void AssignWidened(const char* begin, const char* end, std::u16string& out) {
  out.resize(static_cast<std::size_t>(end - begin));
  std::copy(begin, end, out.begin());
}

template <typename Integer>
void AssignDecimal(Integer value, std::u16string& out) {
  char text[24];
  AssignWidened(text, std::to_chars(text, text + sizeof text, value).ptr, out);
}

// "%.2d" of a value in (-60, 60).
char* WriteTwoDigits(int value, char* p) {
  if (value < 0) {
    *p++ = '-';
    value = -value;
  }
  if (value < 10) *p++ = '0';
  return std::to_chars(p, p + 2, value).ptr;
}

}  // namespace

void FormReferenceRow(std::u16string_view name, std::uint32_t processId,
                      std::uint64_t workingSetSize, std::uint32_t threadCount,
                      std::int64_t userTime, std::int64_t kernelTime,
                      std::string_view thousandSeparatorUtf8, ReferenceRow& row) {
  if (name.empty()) {
    row.name.assign(kUnnamedProcessCaption);
  } else {
    row.name.assign(name);
  }

  char text[64];
  int length = std::snprintf(text, sizeof text, "%" PRIu32, processId);
  AssignUtf16(std::string_view(text, static_cast<std::size_t>(length)), row.pid);

  length = std::snprintf(text, sizeof text, "%" PRIu64, workingSetSize >> 10);
  char grouped[96];
  std::size_t groupedLength = 0;
  for (int i = 0; i < length; ++i) {
    if (i > 0 && (length - i) % 3 == 0) {
      thousandSeparatorUtf8.copy(grouped + groupedLength, thousandSeparatorUtf8.size());
      groupedLength += thousandSeparatorUtf8.size();
    }
    grouped[groupedLength++] = text[i];
  }
  constexpr std::string_view kTail = " KB";
  kTail.copy(grouped + groupedLength, kTail.size());
  groupedLength += kTail.size();
  AssignUtf16(std::string_view(grouped, groupedLength), row.memory);

  length = std::snprintf(text, sizeof text, "%" PRIu32, threadCount);
  AssignUtf16(std::string_view(text, static_cast<std::size_t>(length)), row.threads);

  const auto total = static_cast<std::int64_t>(static_cast<std::uint64_t>(userTime) +
                                               static_cast<std::uint64_t>(kernelTime));
  const std::int64_t seconds = total / 10'000'000;
  length = std::snprintf(text, sizeof text, "%" PRId64 ":%.2d:%.2d", seconds / 3600,
                         static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  AssignUtf16(std::string_view(text, static_cast<std::size_t>(length)), row.cpuTime);
}

void FormToCharsReferenceRow(std::u16string_view name, std::uint32_t processId,
                             std::uint64_t workingSetSize, std::uint32_t threadCount,
                             std::int64_t userTime, std::int64_t kernelTime,
                             std::u16string_view thousandSeparator, ReferenceRow& row) {
  row.name.assign(name.empty() ? kUnnamedProcessCaption : name);

  AssignDecimal(processId, row.pid);

  char digits[24];
  const char* const digitsEnd =
      std::to_chars(digits, digits + sizeof digits, workingSetSize >> 10).ptr;
  const auto digitCount = static_cast<std::size_t>(digitsEnd - digits);
  constexpr std::u16string_view kTail = u" KB";
  row.memory.resize(digitCount + (digitCount - 1) / 3 * thousandSeparator.size() + kTail.size());
  char16_t* p = row.memory.data();
  for (std::size_t i = 0; i < digitCount; ++i) {
    if (i > 0 && (digitCount - i) % 3 == 0) {
      p = std::copy(thousandSeparator.begin(), thousandSeparator.end(), p);
    }
    *p++ = static_cast<char16_t>(digits[i]);
  }
  std::copy(kTail.begin(), kTail.end(), p);

  AssignDecimal(threadCount, row.threads);

  const auto total = static_cast<std::int64_t>(static_cast<std::uint64_t>(userTime) +
                                               static_cast<std::uint64_t>(kernelTime));
  const std::int64_t seconds = total / 10'000'000;
  char text[40];
  char* end = std::to_chars(text, text + 24, seconds / 3600).ptr;
  *end++ = ':';
  end = WriteTwoDigits(static_cast<int>(seconds / 60 % 60), end);
  *end++ = ':';
  end = WriteTwoDigits(static_cast<int>(seconds % 60), end);
  AssignWidened(text, end, row.cpuTime);
}

}  // namespace proclist::bench
