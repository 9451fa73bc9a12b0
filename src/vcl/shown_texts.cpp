/*
 * Compares the cells in view with a flat copy from the last refresh, then swaps the new copy in.
 */
#include "vcl/shown_texts.h"

#include <cstddef>

namespace vcl {

const std::vector<ShownTexts::Cell>& ShownTexts::Update(const TListItems& items, int columns,
                                                        int first, int last) {
  changed_.clear();
  const int rows = last >= first ? last - first + 1 : 0;
  next_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  auto next = next_.begin();
  for (int row = first; row <= last; ++row) {
    const TListItem& item = items[row];
    for (int column = 0; column < columns; ++column, ++next) {
      const std::u16string_view text = item.ColumnText(column);
      // Looked up by the old first_, rows_ and columns_, which change only after the loop.
      const String* const kept = Kept(row, column, columns);
      if (kept == nullptr || *kept != text) changed_.emplace_back(row, column);
      next->assign(text);
    }
  }
  kept_.swap(next_);
  first_ = first;
  rows_ = rows;
  columns_ = columns;
  return changed_;
}

const String* ShownTexts::Kept(int row, int column, int columns) const {
  // With another column count the kept layout no longer fits, so each cell counts as changed.
  if (columns != columns_ || row < first_ || row >= first_ + rows_) return nullptr;
  // With first_ 10 and 3 columns, row 12, column 1 is at (12 - 10) * 3 + 1 = 7.
  return &kept_[static_cast<std::size_t>(row - first_) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column)];
}

}  // namespace vcl
