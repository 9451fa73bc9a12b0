// Which rows in a list's view draw with their look-alike marks
// (vcl/look_alikes.h), kept at each refresh beside their texts
// (vcl/shown_texts.h). A name's display copy changes when another row comes
// to look like it, or stops doing so, while its own text stays: the views
// repaint such a row too.
#pragma once

#include <cstddef>
#include <vector>

#include "vcl/look_alikes.h"

namespace vcl {

class ShownMarks {
 public:
  // Compares the marks of rows [first, last] with those kept, keeps those
  // rows' marks instead, and returns the rows kept before whose mark
  // changed. A row not kept is new in view, and its texts count as changed
  // already. The result lives until the next call.
  const std::vector<int>& Update(const LookAlikeNames& marks, int first, int last) {
    changed_.clear();
    const int rows = last >= first ? last - first + 1 : 0;
    next_.assign(static_cast<std::size_t>(rows), false);
    for (int row = first; row <= last; ++row) {
      const bool marked = marks.Marked(static_cast<std::size_t>(row));
      next_[static_cast<std::size_t>(row - first)] = marked;
      if (row >= first_ && row < first_ + static_cast<int>(kept_.size()) &&
          kept_[static_cast<std::size_t>(row - first_)] != marked) {
        changed_.push_back(row);
      }
    }
    kept_.swap(next_);
    first_ = first;
    return changed_;
  }

 private:
  int first_ = 0;
  std::vector<bool> kept_;
  std::vector<bool> next_;
  std::vector<int> changed_;
};

}  // namespace vcl
