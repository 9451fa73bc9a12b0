// The texts the rows in a list's view show, kept at each refresh, so that a
// refresh that keeps the row count repaints only the cells whose text
// changed, in either view. Only the rows in view are kept, a few dozen
// however long the list is: a row out of view is drawn from the list itself
// when it scrolls in. A row not kept (one that came into view since) counts
// as changed. Measured to pay against repainting every visible cell, in
// both views (bench_qt_view, bench_win32_view); see bench/README.md.
#pragma once

#include <utility>
#include <vector>

#include "vcl/comctrls.h"

namespace vcl {

class ShownTexts {
 public:
  using Cell = std::pair<int, int>;  // row, column

  // Compares the first `columns` cells of rows [first, last] of `items` with
  // what was kept of them, keeps those rows' texts instead, and returns the
  // cells that differ or were not kept, row by row. The result lives until
  // the next call.
  const std::vector<Cell>& Update(const TListItems& items, int columns, int first, int last);

 private:
  const String* Kept(int row, int column, int columns) const;

  int first_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  // Row by row, columns_ texts each. The next refresh writes into the other
  // vector, whose strings have held texts of the same rows and keep their
  // storage.
  std::vector<String> kept_;
  std::vector<String> next_;
  std::vector<Cell> changed_;
};

}  // namespace vcl
