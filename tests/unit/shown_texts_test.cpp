// The comparison of the rows in a view with what they showed: a cell counts
// as changed when its text differs from the one kept for it, or when
// nothing was kept for it (its row was out of view, or the columns were
// others).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vcl/comctrls.h"
#include "vcl/shown_texts.h"

namespace {

using Cell = vcl::ShownTexts::Cell;

// Rows of two columns: "r<i>" and `second[i]`.
void Fill(vcl::TListView& list, const std::vector<std::u16string>& second) {
  vcl::TListItems& items = list.Items();
  items.BeginUpdate();
  items.Clear();
  for (std::size_t i = 0; i < second.size(); ++i) {
    vcl::TListItem& item = items.Add();
    std::u16string caption = u"r";
    caption.push_back(static_cast<char16_t>(u'0' + i));
    item.SetCaption(caption);
    item.SubItems.Add(second[i]);
  }
  items.EndUpdate();
}

TEST(ShownTexts, ReturnsTheCellsInViewThatDifferFromWhatTheyShowed) {
  const std::vector<std::u16string> before{u"a", u"b", u"c", u"d", u"e"};
  const struct {
    const char* name;
    std::vector<std::u16string> after;
    std::pair<int, int> keptRows;  // in view at the first comparison
    std::pair<int, int> rows;      // in view at the second
    int columns;                   // at the second
    std::vector<Cell> changed;
  } cases[] = {
      {"nothing changed", before, {0, 4}, {0, 4}, 2, {}},
      {"one cell", {u"a", u"b", u"x", u"d", u"e"}, {0, 4}, {0, 4}, 2, {{2, 1}}},
      {"a change out of view", {u"a", u"b", u"c", u"d", u"x"}, {0, 2}, {0, 2}, 2, {}},
      {"rows not kept", before, {0, 1}, {1, 3}, 2, {{2, 0}, {2, 1}, {3, 0}, {3, 1}}},
      {"other columns", before, {0, 1}, {0, 1}, 1, {{0, 0}, {1, 0}}},
      {"nothing in view", before, {0, 4}, {0, -1}, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::TListView list(nullptr);
    vcl::ShownTexts shown;
    Fill(list, before);
    const std::vector<Cell>& first =
        shown.Update(list.Items(), 2, c.keptRows.first, c.keptRows.second);
    // Nothing was kept before the first comparison: every cell in view counts.
    EXPECT_EQ(first.size(),
              static_cast<std::size_t>(2 * (c.keptRows.second + 1 - c.keptRows.first)));
    Fill(list, c.after);
    EXPECT_EQ(shown.Update(list.Items(), c.columns, c.rows.first, c.rows.second), c.changed);
  }
}

}  // namespace
