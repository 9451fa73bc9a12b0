// The process list as the control shows it: its columns, its rows served
// from the model, a click that replaces them (repainting the rows once and
// only them, with nothing of the old rows left on screen), a
// header click that changes nothing, and names drawn so that none can hide
// part of itself or read as another, in characters the list's font draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gui_test_support.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "support/fake_native_query.h"
#include "support/names_as_shown.h"
#include "vcl/display_text.h"
#include "vcl/win32/wide_text.h"

namespace win32_testing {
namespace {

using ListViewTest = FormTest;

using vcl::win32::ToWide;

// The text the control gets from the list's owner for a cell, asked for as
// the control asks: with a buffer of its own, which the owner need not fill.
const wchar_t* RequestText(HWND form, HWND list, int item, int column) {
  wchar_t buffer[4] = L"x";
  NMLVDISPINFOW info{};
  info.hdr.hwndFrom = list;
  info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  info.hdr.code = LVN_GETDISPINFOW;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = column;
  info.item.pszText = buffer;
  info.item.cchTextMax = 4;
  SendMessageW(form, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  EXPECT_NE(info.item.pszText, buffer) << "copied into the control's buffer";
  return info.item.pszText;
}

// The row of this process, by its PID cell; -1 when absent.
int OwnRow(const std::vector<std::vector<std::wstring>>& rows) {
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row][1] == pid) return static_cast<int>(row);
  }
  return -1;
}

struct ColumnCase {
  const wchar_t* caption;
  int width;
  int format;
};

TEST_F(ListViewTest, ColumnsReadBackFromTheControl) {
  const ColumnCase expected[] = {
      {L"イメージ名", 120, LVCFMT_LEFT},    {L"PID", 50, LVCFMT_RIGHT},
      {L"メモリ使用量", 100, LVCFMT_RIGHT}, {L"スレッド", 60, LVCFMT_RIGHT},
      {L"CPU時間", 70, LVCFMT_RIGHT},
  };
  auto* header = reinterpret_cast<HWND>(SendMessageW(ListWindow(), LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 5);
  EXPECT_TRUE(IsWindowVisible(header) || !IsWindowVisible(ListWindow()));
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    wchar_t caption[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = caption;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(ListWindow(), LVM_GETCOLUMNW, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(caption, expected[index].caption);
    EXPECT_EQ(column.cx, expected[index].width);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, expected[index].format);
  }
}

TEST_F(ListViewTest, RowsAreTheModelsAndTheLabelCountsThem) {
  ShowForm();
  const int count = ListItemCount(ListWindow());
  ASSERT_GT(count, 0);
  EXPECT_EQ(count, form_->ListView1->Items().Count());
  EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), count);

  const std::vector<std::vector<std::wstring>> rows = ListRows(ListWindow());
  for (int row = 0; row < count; ++row) {
    const vcl::TListItem& item = form_->ListView1->Items()[row];
    for (int column = 0; column < 5; ++column) {
      EXPECT_EQ(rows[row][column], ToWide(item.ColumnText(column))) << row << "," << column;
    }
  }

  const int own = OwnRow(rows);
  ASSERT_GE(own, 0);
  EXPECT_EQ(rows[own][0], L"proclist_win32_gui_tests.exe");
  EXPECT_TRUE(rows[own][2].ends_with(L" KB"));
  EXPECT_EQ(rows[own][4].size() >= 7 ? rows[own][4].substr(rows[own][4].size() - 6, 1) : L"", L":");
}

TEST_F(ListViewTest, ClickingTheButtonReplacesTheRows) {
  ShowForm();
  const std::vector<std::vector<std::wstring>> before = ListRows(ListWindow());
  const int ownBefore = OwnRow(before);
  ASSERT_GE(ownBefore, 0);

  std::vector<std::vector<std::wstring>> during;
  {
    ParkedThread extra;
    SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
    PumpMessages();
    during = ListRows(ListWindow());
  }
  EXPECT_TRUE(reports_.empty());
  // A fresh snapshot, not rows added to the old ones: this process's row is
  // there once, with the thread started since.
  const int ownDuring = OwnRow(during);
  ASSERT_GE(ownDuring, 0);
  EXPECT_EQ(std::stoi(during[ownDuring][3]), std::stoi(before[ownBefore][3]) + 1);
  EXPECT_EQ(static_cast<int>(during.size()), ListItemCount(ListWindow()));
  EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), static_cast<int>(during.size()));
  int ownRows = 0;
  for (const auto& row : during) ownRows += row[1] == std::to_wstring(GetCurrentProcessId());
  EXPECT_EQ(ownRows, 1);
}

TEST_F(ListViewTest, TextsAreServedStraightFromTheModelsStrings) {
  ShowForm();
  const vcl::TListItems& items = form_->ListView1->Items();
  ASSERT_GT(items.Count(), 0);
  const auto request = [&](int item, int column) {
    return RequestText(FormWindow(), ListWindow(), item, column);
  };
  const int last = items.Count() - 1;
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(request(0, column),
              reinterpret_cast<const wchar_t*>(items[0].ColumnText(column).data()));
    EXPECT_EQ(request(last, column),
              reinterpret_cast<const wchar_t*>(items[last].ColumnText(column).data()));
  }
  // Rows the model does not have read as empty.
  EXPECT_STREQ(request(items.Count(), 0), L"");
  EXPECT_STREQ(request(-1, 0), L"");
}

// Typing in the list finds rows by the start of their names; the control
// asks the owner (LVN_ODFINDITEMW) through LVM_FINDITEMW.
TEST_F(ListViewTest, FindsRowsByTheStartOfTheirNames) {
  ShowForm();
  const std::vector<std::vector<std::wstring>> rows = ListRows(ListWindow());
  const int own = OwnRow(rows);
  ASSERT_GE(own, 0);
  const auto find = [&](const wchar_t* text, UINT flags, int start) {
    LVFINDINFOW info{};
    info.flags = flags;
    info.psz = text;
    return static_cast<int>(SendMessageW(ListWindow(), LVM_FINDITEMW, static_cast<WPARAM>(start),
                                         reinterpret_cast<LPARAM>(&info)));
  };
  // The whole name, any case; a prefix; from past the row, wrapping round.
  EXPECT_EQ(find(L"PROCLIST_WIN32_GUI_TESTS.EXE", LVFI_STRING, -1), own);
  EXPECT_EQ(find(L"proclist_win32_gui", LVFI_STRING | LVFI_PARTIAL, -1), own);
  EXPECT_EQ(find(L"proclist_win32_gui", LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP, own), own);
  EXPECT_EQ(find(L"proclist_win32_gui", LVFI_STRING, -1), -1);
  EXPECT_EQ(find(L"proclist-absent", LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP, -1), -1);
}

TEST_F(ListViewTest, ClickingAColumnHeaderDoesNotReorder) {
  ShowForm();
  const std::vector<std::vector<std::wstring>> before = ListRows(ListWindow());
  ASSERT_GT(before.size(), 1u);
  auto* header = reinterpret_cast<HWND>(SendMessageW(ListWindow(), LVM_GETHEADER, 0, 0));
  const HWND form = FormWindow();
  std::vector<int> clickedColumns;
  {
    SentMessageRecorder recorder([&](const CWPSTRUCT& sent) {
      if (sent.hwnd != form || sent.message != WM_NOTIFY) return;
      const auto* notify = reinterpret_cast<const NMLISTVIEW*>(sent.lParam);
      if (notify->hdr.code == LVN_COLUMNCLICK) clickedColumns.push_back(notify->iSubItem);
    });
    for (int column : {0, 1, 2}) {
      RECT item{};
      SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
      const LPARAM point = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
      SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, point);
      SendMessageW(header, WM_LBUTTONUP, 0, point);
      PumpMessages();
    }
  }
  // The clicks reached the form as the list's column clicks ...
  EXPECT_EQ(clickedColumns, (std::vector<int>{0, 1, 2}));
  // ... and nothing moved.
  EXPECT_EQ(ListRows(ListWindow()), before);
}

// Rows from a query of the test's own behind the real binding.
class ServedRowsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    testing_support::FakeNativeQuery::Instance().Reset();
    proclist::RebindNtQuerySystemInformationForTesting(testing_support::FakePlatformLoader());
  }
  void TearDown() override {
    proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
    testing_support::FakeNativeQuery::Instance().Reset();
    FormTest::TearDown();
  }

  // The next refreshes are served processes with these names.
  static void Serve(const std::vector<std::u16string>& names) {
    testing_support::FakeNativeQuery& query = testing_support::FakeNativeQuery::Instance();
    query.snapshot = testing_support::SnapshotBuilder(proclist::kNativeRecordLayout);
    std::uint64_t processId = 1;
    for (const std::u16string& name : names) {
      query.snapshot.Add({.name = name, .processId = processId++, .threadCount = 1});
    }
  }
  // `count` processes named `prefix` and their row number.
  static void ServeNumbered(int count, std::u16string_view prefix) {
    std::vector<std::u16string> names;
    for (int row = 0; row < count; ++row) {
      const std::wstring number = std::to_wstring(row);
      names.push_back(std::u16string(prefix) + vcl::win32::FromWide(number));
    }
    Serve(names);
  }

  void Click() {
    SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
    PumpMessages();
  }
  HWND HeaderWindow() const {
    return reinterpret_cast<HWND>(SendMessageW(ListWindow(), LVM_GETHEADER, 0, 0));
  }
};

// What one click sends and paints: the count only when it changed, one
// repaint of the rows (all of them, since every text is new, and only the
// new ones), none of the column headers.
struct RefreshCase {
  const char* name;
  int rowsBefore;
  int rowsAfter;
  int countsSet;
};

void PrintTo(const RefreshCase& c, std::ostream* out) {
  *out << c.name;
}

class RefreshPaintTest : public ServedRowsTest,
                         public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshPaintTest, SetsTheCountOnlyWhenItChangesAndRepaintsEveryNewRowOnce) {
  const RefreshCase& c = GetParam();
  ServeNumbered(c.rowsBefore, u"old");
  ShowForm();
  ASSERT_EQ(ListItemCount(ListWindow()), c.rowsBefore);
  ServeNumbered(c.rowsAfter, u"new");
  const HWND list = ListWindow();
  const HWND header = HeaderWindow();
  const HWND form = FormWindow();
  int countsSet = 0;
  int listPaints = 0;
  int headerPaints = 0;
  std::set<int> rowsAsked;
  {
    SentMessageRecorder sent([&](const CWPSTRUCT& message) {
      if (message.hwnd == list && message.message == LVM_SETITEMCOUNT) ++countsSet;
      if (message.hwnd != form || message.message != WM_NOTIFY) return;
      const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(message.lParam);
      if (info->hdr.hwndFrom == list && info->hdr.code == LVN_GETDISPINFOW) {
        rowsAsked.insert(info->item.iItem);
      }
    });
    RetrievedMessageRecorder retrieved([&](const MSG& message) {
      if (message.message != WM_PAINT) return;
      if (message.hwnd == list) ++listPaints;
      if (message.hwnd == header) ++headerPaints;
    });
    Click();
  }
  EXPECT_EQ(ListItemCount(ListWindow()), c.rowsAfter);
  EXPECT_EQ(countsSet, c.countsSet);
  EXPECT_EQ(listPaints, 1);
  EXPECT_EQ(headerPaints, 0);
  std::set<int> everyRow;
  for (int row = 0; row < c.rowsAfter; ++row) everyRow.insert(row);
  EXPECT_EQ(rowsAsked, everyRow);
}

// At most eight rows: all of them are visible.
INSTANTIATE_TEST_SUITE_P(Cases, RefreshPaintTest,
                         ::testing::Values(RefreshCase{"SameCount", 5, 5, 0},
                                           RefreshCase{"MoreRows", 5, 8, 1},
                                           RefreshCase{"FewerRows", 8, 3, 1},
                                           RefreshCase{"NoRowsLeft", 3, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

using ShrinkingListTest = ServedRowsTest;

// Read back from the screen: what was drawn below the third row (old rows)
// is gone once the list holds three rows.
TEST_F(ShrinkingListTest, LeavesNoOldRowDrawnBelowTheLastRow) {
  ServeNumbered(50, u"old");
  ShowForm();
  RECT third{};
  third.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageW(ListWindow(), LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third)));
  const RECT client = ClientRectOf(ListWindow());
  const auto background = static_cast<COLORREF>(SendMessageW(ListWindow(), LVM_GETBKCOLOR, 0, 0));
  ASSERT_FALSE(ClientPixels(ListWindow()).RowsAre(third.bottom, client.bottom, background))
      << "the old rows below the third are not drawn";

  ServeNumbered(3, u"new");
  Click();
  ASSERT_EQ(ListItemCount(ListWindow()), 3);
  const ClientPixels shown(ListWindow());
  EXPECT_FALSE(shown.RowsAre(third.top, third.bottom, background)) << "no third row drawn";
  EXPECT_TRUE(shown.RowsAre(third.bottom, client.bottom, background));
}

// The list's font draws every character an escape is made of as a glyph
// of its own, not as the missing-glyph box.
TEST_F(ListViewTest, TheListsFontHasAGlyphForEveryCharacterOfAnEscape) {
  const std::wstring characters = ToWide(std::u16string{vcl::kEscapeMark} + u"0123456789ABCDEF");
  HDC dc = GetDC(ListWindow());
  ASSERT_NE(dc, nullptr);
  auto* const font = reinterpret_cast<HFONT>(SendMessageW(ListWindow(), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  std::vector<WORD> glyphs(characters.size());
  EXPECT_EQ(GetGlyphIndicesW(dc, characters.c_str(), static_cast<int>(characters.size()),
                             glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
            static_cast<DWORD>(characters.size()));
  SelectObject(dc, previous);
  ReleaseDC(ListWindow(), dc);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex
                                 << static_cast<unsigned>(characters[i]);
  }
}

// What the list shows for a name that the table shows as `shown`, in a
// font with glyphs for `ranges` only: a character that the table leaves as
// it is but the font lacks is shown as its escape. (Under Wine the list's
// face has no Control Pictures, no U+FFFD and no dingbats.) A character of
// a supplementary plane is taken to draw, and so are the bidirectional
// controls that hold a right-to-left name in its stored order, which the
// list adds itself and which draw nothing.
std::wstring ShownInFont(std::u16string_view shown, const std::vector<WCRANGE>& ranges) {
  const auto inFont = [&](char16_t c) {
    return std::any_of(ranges.begin(), ranges.end(), [c](const WCRANGE& range) {
      return c >= range.wcLow && c < range.wcLow + range.cGlyphs;
    });
  };
  std::wstring out;
  bool inEscape = false;
  for (const char16_t c : shown) {
    if (c == vcl::kEscapeMark) inEscape = !inEscape;
    const bool drawn = inEscape || c == vcl::kEscapeMark || c < 0x80 ||
                       (c >= 0xD800 && c <= 0xDFFF) || c == u'\u202D' || c == u'\u202C' ||
                       inFont(c);
    if (drawn) {
      out.push_back(static_cast<wchar_t>(c));
      continue;
    }
    wchar_t digits[8];
    std::swprintf(digits, std::size(digits), L"%04X", static_cast<unsigned>(c));
    out.push_back(static_cast<wchar_t>(vcl::kEscapeMark));
    out.append(digits);
    out.push_back(static_cast<wchar_t>(vcl::kEscapeMark));
  }
  // Held in stored order only while a right-to-left letter is left to draw
  // (Hebrew and Arabic; the Windows names of the table hold no other).
  const bool rightToLeft = std::any_of(out.begin(), out.end(), [](wchar_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
  });
  if (!rightToLeft && out.size() >= 2 && out.front() == L'\u202D' && out.back() == L'\u202C') {
    out = out.substr(1, out.size() - 2);
  }
  return out;
}

// The rows of the names-as-shown table.
class ShownNamesTest : public ServedRowsTest {
 protected:
  void SetUp() override {
    ServedRowsTest::SetUp();
    std::vector<std::u16string> names;
    for (const testing_support::NameAsShown& entry : testing_support::kNamesAsShown) {
      names.emplace_back(entry.name);
    }
    Serve(names);
  }
  // What the list shows for each row of the table, in the list's font.
  std::vector<std::wstring> ShownInListFont() const {
    const std::vector<WCRANGE> ranges =
        FontRanges(reinterpret_cast<HFONT>(SendMessageW(ListWindow(), WM_GETFONT, 0, 0)));
    EXPECT_FALSE(ranges.empty());
    std::vector<std::wstring> shown;
    for (const testing_support::NameAsShown& entry : testing_support::kNamesAsShown) {
      shown.push_back(ShownInFont(entry.shown, ranges));
    }
    return shown;
  }
};

TEST_F(ShownNamesTest, TheControlShowsNoTwoNamesAlikeAndTheRowKeepsEachExact) {
  ShowForm();
  const std::vector<std::wstring> expected = ShownInListFont();
  std::set<std::wstring> shownOnce;
  const vcl::TListItems& items = form_->ListView1->Items();
  ASSERT_EQ(items.Count(), static_cast<int>(std::size(testing_support::kNamesAsShown)));
  ASSERT_EQ(ListItemCount(ListWindow()), items.Count());
  for (int row = 0; row < items.Count(); ++row) {
    const testing_support::NameAsShown& entry =
        testing_support::kNamesAsShown[static_cast<std::size_t>(row)];
    SCOPED_TRACE(row);
    EXPECT_EQ(items[row].Caption(), entry.name);
    const std::wstring shown = ListItemText(ListWindow(), row, 0);
    EXPECT_EQ(shown, expected[static_cast<std::size_t>(row)]);
    EXPECT_TRUE(shownOnce.insert(shown).second) << "shown alike";
  }
}

// An ordinary name is the model's own string; a display copy is the
// peer's, and the control may keep reading it until it has asked for two
// more texts.
TEST_F(ShownNamesTest, OnlyNamesThatNeedItAreCopiedAndEachCopyOutlivesTwoMoreRequests) {
  ShowForm();
  const std::vector<std::wstring> expected = ShownInListFont();
  const vcl::TListItems& items = form_->ListView1->Items();
  ASSERT_EQ(items.Count(), static_cast<int>(std::size(testing_support::kNamesAsShown)));
  std::vector<const wchar_t*> served;
  for (int row = 0; row < items.Count(); ++row) {
    const testing_support::NameAsShown& entry =
        testing_support::kNamesAsShown[static_cast<std::size_t>(row)];
    SCOPED_TRACE(row);
    const wchar_t* const text = RequestText(FormWindow(), ListWindow(), row, 0);
    const auto* const own = reinterpret_cast<const wchar_t*>(items[row].Caption().data());
    if (ToWide(entry.name) == expected[static_cast<std::size_t>(row)]) {
      EXPECT_EQ(text, own);
    } else {
      EXPECT_NE(text, own);
    }
    served.push_back(text);
    for (int back = 0; back <= 2 && back <= row; ++back) {
      EXPECT_EQ(std::wstring(served[static_cast<std::size_t>(row - back)]),
                expected[static_cast<std::size_t>(row - back)])
          << back << " requests later";
    }
  }
}

}  // namespace
}  // namespace win32_testing
