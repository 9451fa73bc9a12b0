/*
 * Builds list rows from tables of caption and sub-item texts and checks the single line that
 * RowCopyText makes of each. Cells are joined by tabs, and a character that would upset the line
 * appears as its four hex digits between two U+3013 marks, so a tab in a name becomes 0009 between
 * marks.
 */
#include "vcl/row_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/list_items.h"

namespace {

struct CopyCase {
  const char* what;
  std::u16string caption;
  std::vector<std::u16string> subItems;
  std::u16string copied;
};

// A case without any texts leaves the row as constructed, while an empty caption followed by
// sub-items is still set, so its line starts with a tab.
void Fill(vcl::TListItem& row, const CopyCase& c) {
  if (!c.caption.empty() || !c.subItems.empty()) row.SetCaption(c.caption);
  for (const auto& text : c.subItems) row.SubItems.Add(text);
}

TEST(RowCopyText, IsTheCellsAsShownSeparatedByTabs) {
  const CopyCase cases[] = {
      {"a plain row",
       u"bash",
       {u"1234", u"5,120", u"1", u"0:00:01"},
       u"bash\t1234\t5,120\t1\t0:00:01"},
      // What the view draws for a name, never the characters that would
      // break the pasted line or turn it around.
      {"a line break in the name",
       u"top\nhidden",
       {u"7", u"8", u"1", u"0:00:00"},
       u"top\u3013000A\u3013hidden\t7\t8\t1\t0:00:00"},
      {"a tab in the name", u"a\tb", {u"7"}, u"a\u30130009\u3013b\t7"},
      {"a right-to-left override", u"\u202Egpj.exe", {u"9"}, u"\u3013202E\u3013gpj.exe\t9"},
      {"the escape mark in the name", u"\u3013", {u"9"}, u"\u30133013\u3013\t9"},
      {"a name of another script", u"プロセス", {u"10"}, u"プロセス\t10"},
      {"an empty name", u"", {u"0", u"0 KB"}, u"\t0\t0 KB"},
      {"a caption alone", u"init", {}, u"init"},
      {"a row with no texts", u"", {}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vcl::TListItem row;
    Fill(row, c);
    EXPECT_EQ(vcl::RowCopyText(row, {}), c.copied);
  }
}

}  // namespace
