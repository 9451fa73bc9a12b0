// What the list's cells draw of a name beyond its plain characters: nothing
// outside the cell, whatever the text (marks stacked on a letter rise far
// above it), and a glyph for a character only where the list's font has
// one, as the font's own table of ranges tells.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui_test_support.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "support/fake_native_query.h"
#include "vcl/win32/glyph_coverage.h"
#include "vcl/win32/list_view_peer.h"
#include "vcl/win32/wide_text.h"

namespace win32_testing {
namespace {

class CellDrawingTest : public FormTest {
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

  // The next refreshes are served processes of these names and alike in
  // every other field, so that rows of one name draw alike.
  static void Serve(const std::vector<std::u16string>& names) {
    testing_support::FakeNativeQuery& query = testing_support::FakeNativeQuery::Instance();
    query.snapshot = testing_support::SnapshotBuilder(proclist::kNativeRecordLayout);
    for (const std::u16string& name : names) {
      query.snapshot.Add({.name = name, .processId = 8, .threadCount = 1});
    }
  }

  HWND HeaderWindow() const {
    return reinterpret_cast<HWND>(SendMessageW(ListWindow(), LVM_GETHEADER, 0, 0));
  }
  RECT RowRect(int row) const {
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    EXPECT_TRUE(SendMessageW(ListWindow(), LVM_GETITEMRECT, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(&rect)));
    return rect;
  }
};

// Whether the rows `a` and `b` of the capture hold the same pixels.
bool RowsDrawAlike(const ClientPixels& pixels, const RECT& a, const RECT& b) {
  for (int y = 0; y < a.bottom - a.top; ++y) {
    for (int x = 0; x < pixels.Width(); ++x) {
      if (pixels.At(x, a.top + y) != pixels.At(x, b.top + y)) return false;
    }
  }
  return true;
}

bool RowIsOneColour(const ClientPixels& pixels, const RECT& row) {
  return pixels.RowsAre(row.top, row.bottom, pixels.At(0, row.top));
}

struct StackCase {
  const char* name;
  std::u16string text;
};

void PrintTo(const StackCase& c, std::ostream* out) {
  *out << c.name;
}

class StackedMarksTest : public CellDrawingTest, public ::testing::WithParamInterface<StackCase> {};

// A name between plain rows, the whole list painted anew: every plain row
// draws as its twins far from it, and the column headers as they did
// before the name came.
TEST_P(StackedMarksTest, LeaveTheRowsAroundThemAsTheirTwins) {
  constexpr int kRows = 8;
  constexpr int kMarked = 3;
  std::vector<std::u16string> names(kRows, u"plain");
  Serve(names);
  ShowForm();
  const ClientPixels headerBefore(HeaderWindow());
  names[kMarked] = GetParam().text;
  Serve(names);
  SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
  PumpMessages();
  RedrawWindow(FormWindow(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();

  const ClientPixels shown(ListWindow());
  const RECT twin = RowRect(kRows - 1);
  ASSERT_LE(twin.bottom, shown.Height()) << "the last row is not wholly in view";
  EXPECT_FALSE(RowIsOneColour(shown, RowRect(kMarked))) << "the name is not drawn";
  for (int row = 0; row < kRows - 1; ++row) {
    if (row == kMarked) continue;
    EXPECT_TRUE(RowsDrawAlike(shown, RowRect(row), twin)) << "row " << row << " is drawn over";
  }
  EXPECT_EQ(ClientPixels(HeaderWindow()).DifferenceFrom(headerBefore), "");
}

INSTANTIATE_TEST_SUITE_P(
    Names, StackedMarksTest,
    ::testing::Values(StackCase{"TwoHundredAcutes", u"a" + std::u16string(200, u'\u0301')},
                      StackCase{"MarksBelow", u"g" + std::u16string(60, u'\u0323')},
                      StackCase{"AFewOnACapital", u"\u00C5\u0301\u0302"}),
    [](const auto& info) { return std::string(info.param.name); });

// Under Wine the control clips a cell's text itself; the list clips each
// cell in any case, through custom draw, for a control that does not: the
// context a cell is drawn into is clipped to the cell (the column's span
// in the header, the row's height) and left unclipped once it is drawn.
TEST_F(CellDrawingTest, EachCellIsDrawnIntoAContextClippedToIt) {
  Serve({u"first", u"second", u"third"});
  ShowForm();
  auto* const peer = dynamic_cast<vcl::win32::ListViewPeer*>(form_->ListView1->Peer());
  ASSERT_NE(peer, nullptr);
  const std::unique_ptr<std::remove_pointer_t<HDC>, decltype(&DeleteDC)> dc(
      CreateCompatibleDC(nullptr), DeleteDC);
  ASSERT_NE(dc, nullptr);
  const std::unique_ptr<std::remove_pointer_t<HBITMAP>, decltype(&DeleteObject)> page(
      CreateBitmap(600, 300, 1, 32, nullptr), DeleteObject);
  const HGDIOBJ previous = SelectObject(dc.get(), page.get());
  const auto stage = [&](DWORD drawStage, int row, int column) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = ListWindow();
    draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(ListWindow()));
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.hdc = dc.get();
    draw.nmcd.dwDrawStage = drawStage;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    draw.iSubItem = column;
    LRESULT result = 0;
    EXPECT_TRUE(peer->Notify(draw.nmcd.hdr, result));
    return result;
  };
  const auto clipped = [&] {
    const std::unique_ptr<std::remove_pointer_t<HRGN>, decltype(&DeleteObject)> region(
        CreateRectRgn(0, 0, 0, 0), DeleteObject);
    return GetClipRgn(dc.get(), region.get()) == 1;
  };

  EXPECT_NE(stage(CDDS_PREPAINT, 0, 0) & CDRF_NOTIFYITEMDRAW, 0);
  for (const int row : {0, 2}) {
    EXPECT_NE(stage(CDDS_ITEMPREPAINT, row, 0) & CDRF_NOTIFYSUBITEMDRAW, 0);
    const RECT rowRect = RowRect(row);
    for (int column = 0; column < static_cast<int>(form_->ListView1->Columns.size()); ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
      RECT span{};
      ASSERT_TRUE(SendMessageW(HeaderWindow(), HDM_GETITEMRECT, static_cast<WPARAM>(column),
                               reinterpret_cast<LPARAM>(&span)));
      EXPECT_NE(stage(CDDS_ITEMPREPAINT | CDDS_SUBITEM, row, column) & CDRF_NOTIFYPOSTPAINT, 0);
      RECT box{};
      EXPECT_EQ(GetClipBox(dc.get(), &box), SIMPLEREGION);
      EXPECT_EQ(box.left, span.left);
      EXPECT_EQ(box.right, span.right);
      EXPECT_EQ(box.top, rowRect.top);
      EXPECT_EQ(box.bottom, rowRect.bottom);
      stage(CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, row, column);
      EXPECT_FALSE(clipped()) << "the clip outlived the cell";
    }
    stage(CDDS_ITEMPOSTPAINT, row, 0);
  }
  // A cell whose end the control does not report is unclipped with its row.
  stage(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1, 1);
  EXPECT_TRUE(clipped());
  stage(CDDS_ITEMPOSTPAINT, 1, 0);
  EXPECT_FALSE(clipped());
  SelectObject(dc.get(), previous);
}

// The characters of the Basic Multilingual Plane that the font has glyphs
// for, as its table of ranges gives them.
bool InRanges(const std::vector<WCRANGE>& ranges, char32_t codePoint) {
  for (const WCRANGE& range : ranges) {
    if (codePoint >= range.wcLow && codePoint < range.wcLow + range.cGlyphs) return true;
  }
  return false;
}

HFONT ListFont(HWND list) {
  return reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
}

// Letters of scripts that a Japanese face may or may not have.
constexpr char32_t kLetters[] = {U'\u00E9', U'\u30A8', U'\u4E00', U'\u05D0', U'\u0627',
                                 U'\u0416', U'\uD55C', U'\u1100', U'\u0F40', U'\u1200',
                                 U'\u13A0', U'\u0D15', U'\u1780', U'\uA500', U'\u2603'};

TEST_F(CellDrawingTest, TheListDrawsACharacterWhereItsFontHasAGlyph) {
  Serve({u"plain"});
  ShowForm();
  const HFONT font = ListFont(ListWindow());
  ASSERT_NE(font, nullptr);
  const std::vector<WCRANGE> ranges = FontRanges(font);
  ASSERT_FALSE(ranges.empty());

  const vcl::win32::GlyphCoverage coverage(font);
  int drawable = 0;
  int missing = 0;
  for (const char32_t c : kLetters) {
    const bool expected = InRanges(ranges, c);
    EXPECT_EQ(coverage.CanDraw(c), expected) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(coverage.CanDraw(c), expected)
        << "asked again, U+" << std::hex << static_cast<unsigned>(c);
    ++(expected ? drawable : missing);
  }
  // The window's own characters are there, and a Japanese face has none
  // of the Tibetan, Ethiopic or Khmer letters.
  EXPECT_GE(drawable, 2);
  EXPECT_GE(missing, 3);
}

// Names of a letter each: a name whose letter the font lacks shows it as
// an escape, one whose letter it has shows it as it is.
TEST_F(CellDrawingTest, TheListEscapesWhatItsFontLacksAndShowsTheRest) {
  std::vector<std::u16string> names;
  for (const char32_t letter : kLetters) {
    names.push_back({u'x', static_cast<char16_t>(letter)});
  }
  Serve(names);
  ShowForm();
  const std::vector<WCRANGE> ranges = FontRanges(ListFont(ListWindow()));
  ASSERT_FALSE(ranges.empty());
  for (std::size_t row = 0; row < names.size(); ++row) {
    const char32_t letter = kLetters[row];
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(letter));
    const std::wstring shown = ListItemText(ListWindow(), static_cast<int>(row), 0);
    if (InRanges(ranges, letter)) {
      // Hebrew and Arabic in stored order, left to right.
      const bool rightToLeft = letter == U'\u05D0' || letter == U'\u0627';
      std::wstring expected = vcl::win32::ToWide(names[row]);
      if (rightToLeft) {
        expected.insert(expected.begin(), L'\u202D');
        expected.push_back(L'\u202C');
      }
      EXPECT_EQ(shown, expected);
    } else {
      wchar_t escape[8];
      std::swprintf(escape, std::size(escape), L"%04X", static_cast<unsigned>(letter));
      std::wstring expected(L"x\u3013");
      expected.append(escape).push_back(L'\u3013');
      EXPECT_EQ(shown, expected);
    }
  }
}

// A refresh that keeps the row count and a row's name, but brings a name
// that looks like it: the row shows otherwise, and the window shows it as
// a whole repaint draws it.
TEST_F(CellDrawingTest, ARowIsRepaintedWhenAnotherComesToLookLikeIt) {
  const std::vector<std::u16string> before = {u"caf\u00E9", u"init"};
  Serve(before);
  ShowForm();
  for (const auto& [second, shown] :
       {std::pair{std::u16string(u"cafe\u0301"), std::wstring(L"caf\u3013"
                                                              L"00E9\u3013")},
        std::pair{std::u16string(u"init"), std::wstring(L"caf\u00E9")}}) {
    SCOPED_TRACE(Narrow(shown));
    Serve({before[0], second});
    SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_EQ(ListItemText(ListWindow(), 0, 0), shown);
    const ClientPixels refreshed(ListWindow());
    RedrawWindow(ListWindow(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    EXPECT_EQ(refreshed.DifferenceFrom(ClientPixels(ListWindow())), "");
  }
}

}  // namespace
}  // namespace win32_testing
