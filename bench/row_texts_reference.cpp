/*
 * Forms one record's five texts by direct formatting, replacing whatever the row held, so callers
 * can reuse one ReferenceRow.
 */
#include "row_texts_reference.h"

#include <cinttypes>
#include <cstdio>

#include "row_texts.h"
#include "utf.h"

namespace proclist::bench {
namespace {

void AssignUtf16(const char* text, int length, std::u16string& out) {
  out.clear();
  AppendUtf8AsUtf16(std::string_view(text, static_cast<std::size_t>(length)), out);
}

}  // namespace

void FormReferenceRow(std::u16string_view name, std::uint32_t processId,
                      std::uint64_t workingSetSize, std::uint32_t threadCount,
                      std::int64_t userTime, std::int64_t kernelTime,
                      std::u16string_view thousandSeparator, ReferenceRow& row) {
  if (name.empty()) {
    row.name.assign(kUnnamedProcessCaption);
  } else {
    row.name.assign(name);
  }

  char text[64];
  int length = std::snprintf(text, sizeof text, "%" PRIu32, processId);
  AssignUtf16(text, length, row.pid);

  // The shift drops any partial kilobyte: 1023 bytes give 0, 2047 give 1.
  length = std::snprintf(text, sizeof text, "%" PRIu64, workingSetSize >> 10);
  row.memory.clear();
  for (int i = 0; i < length; ++i) {
    // A separator precedes a digit when the digits left, itself included, are a multiple of three:
    // seven digits break at i = 1 and 4. Without i > 0, six digits would start with one.
    if (i > 0 && (length - i) % 3 == 0) row.memory.append(thousandSeparator);
    row.memory.push_back(static_cast<char16_t>(text[i]));
  }
  row.memory.append(u" KB");

  length = std::snprintf(text, sizeof text, "%" PRIu32, threadCount);
  AssignUtf16(text, length, row.threads);

  // Unsigned addition wraps where signed overflow would be undefined.
  const auto total = static_cast<std::int64_t>(static_cast<std::uint64_t>(userTime) +
                                               static_cast<std::uint64_t>(kernelTime));
  const std::int64_t seconds = total / 10'000'000;
  // Hours run past 24; 3725 seconds give 1:02:05, and -3725 give -1:-02:-05, as division truncates
  // toward zero.
  length = std::snprintf(text, sizeof text, "%" PRId64 ":%.2d:%.2d", seconds / 3600,
                         static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  AssignUtf16(text, length, row.cpuTime);
}

}  // namespace proclist::bench
