/*
 * Appends a tab before each subitem, so an empty one still keeps its column.
 */
#include "vcl/row_copy.h"

namespace vcl {

String RowCopyText(const TListItem& row, const DisplayOptions& options) {
  String text;
  FormDisplayText(row.Caption(), text, options);
  for (int i = 0; i < row.SubItems.Count(); ++i) {
    text += u'\t';
    text += row.SubItems[i];
  }
  return text;
}

}  // namespace vcl
