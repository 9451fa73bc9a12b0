// Refreshes that both windows are tested against, each through its own
// view: what a refresh must leave on screen (pixel for pixel what a whole
// repaint draws) and where it leaves the list (the first visible row kept,
// clamped to the new count, and nothing selected).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "support/fake_process_table.h"

namespace testing_support {

// `count` processes named "p<i>" with PID i. Between two generations the
// thread count and the CPU time of every third process change, as a live
// table's busy processes do, and nothing else does.
inline Snapshot NumberedRows(int count, int generation = 0) {
  Snapshot snapshot;
  for (int i = 0; i < count; ++i) {
    const bool busy = i % 3 == 1;
    const std::int64_t seconds = busy ? 7 * generation : 0;
    std::u16string name = u"p";
    for (const char digit : std::to_string(i)) name.push_back(static_cast<char16_t>(digit));
    snapshot.push_back({.name = std::move(name),
                        .processId = static_cast<std::uint64_t>(i),
                        .threadCount = busy ? 1U + static_cast<std::uint32_t>(generation) : 1U,
                        .userTime = seconds * 10'000'000});
  }
  return snapshot;
}

// A window shown with `rowsBefore` rows, scrolled so that row `topBefore`
// is the first in view, refreshed once to `rowsAfter` rows of the next
// generation.
struct RepaintCase {
  std::string_view name;
  int rowsBefore;
  int rowsAfter;
  int topBefore = 0;
};

inline constexpr RepaintCase kRepaintCases[] = {
    {"SameCountCellsChange", 8, 8},
    {"CountGainsADigit", 8, 14},
    {"CountLosesADigit", 14, 8},
    {"CountGainsTwoDigits", 18, 1021},
    {"ScrolledCellsChange", 200, 200, 100},
    {"ScrolledCountChanges", 200, 250, 100},
};

// A list of `rowsBefore` rows scrolled so that row `topBefore` is the first
// in view, row `selected` selected and current (-1: none), refreshed to
// `rowsAfter` rows. The first row in view is then `topAfter`, or with
// kToTheEnd the view is scrolled as far down as it goes (the kept row is past
// the new rows); the current row is `currentAfter` (-1: none), and nothing is
// selected.
struct RefreshRuleCase {
  std::string_view name;
  int rowsBefore;
  int topBefore;
  int selected;
  int rowsAfter;
  int topAfter;
  int currentAfter;
};

// Failure messages name the case.
inline void PrintTo(const RefreshRuleCase& refreshCase, std::ostream* out) {
  *out << refreshCase.name;
}

inline constexpr int kToTheEnd = -1;

inline constexpr RefreshRuleCase kRefreshRuleCases[] = {
    {"SameCount", 200, 100, 101, 200, 100, 101},
    {"SameCountAtTheTop", 200, 0, 3, 200, 0, 3},
    {"MoreRows", 200, 100, 101, 250, 100, 101},
    {"FewerRowsTopStays", 200, 100, 101, 150, 100, 101},
    {"FewerRowsThanTheTop", 200, 100, 101, 60, kToTheEnd, 59},
    {"FewerRowsThanTheCurrent", 200, 100, 105, 103, kToTheEnd, 102},
    {"OneRowLeft", 200, 100, 101, 1, 0, 0},
    {"FromAFewRows", 5, 0, 2, 200, 0, 2},
};

}  // namespace testing_support
