// The text a list's copy command puts on the clipboard for a row: its cells
// as the views show them, so that what is pasted reads as what was on screen
// (a name with a line break or a bidirectional override pastes as its
// escapes, never as a second line or a reversed text). Both widget sets copy
// this text; only how it reaches the clipboard is theirs.
#pragma once

#include <string>

#include "vcl/display_text.h"
#include "vcl/list_items.h"

namespace vcl {

// The row's texts, caption first, separated by tabs, with no line end: one
// row pastes as one line of cells wherever it goes (a spreadsheet, a search
// field). The caption, the process's name, is its display copy under
// `options`, the options the view draws it with; the other cells are
// figures the program wrote and are copied as they are. A row with no texts
// copies as the empty string.
String RowCopyText(const TListItem& row, const DisplayOptions& options);

}  // namespace vcl
