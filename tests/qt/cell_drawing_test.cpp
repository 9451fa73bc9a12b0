// What the list's cells draw of a name beyond its plain characters: nothing
// outside the cell, whatever the text (marks stacked on a letter rise far
// above it), and a glyph for a character only where one of the list's
// fonts has it, as fontconfig, which Qt takes its faces from, tells.
#include <fontconfig/fontconfig.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <memory>
#include <string>

#include "form_fixture.h"
#include "vcl/qt/font_coverage.h"

namespace proclist::testing {
namespace {

constexpr QRgb kPaper = 0xFFFFFFFF;

// `base` with `count` combining acute accents stacked on it.
QString Stacked(QChar base, int count) {
  return QString(base) + QString(count, QChar(0x0301));
}

struct ClipCase {
  const char* name;
  QString text;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
  *out << c.name;
}

class CellClipTest : public FormTest, public ::testing::WithParamInterface<ClipCase> {};

// The list's delegate draws a text of the test's own, not the display copy
// of a name, into a cell in the middle of a white page.
TEST_P(CellClipTest, DrawsNothingOutsideTheCell) {
  CreateAndShowForm();
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), GetParam().text);

  const int rowHeight = List().sizeHintForRow(0) > 0 ? List().sizeHintForRow(0) : 16;
  const QRect cell(30, 120, List().header()->sectionSize(0), rowHeight);
  QStyleOptionViewItem option;
  option.initFrom(List().viewport());
  option.widget = &List();
  option.font = List().font();
  option.fontMetrics = QFontMetrics(option.font);
  option.state = QStyle::State_Enabled | QStyle::State_Active;
  option.showDecorationSelected = true;
  option.rect = cell;
  QImage page(cell.right() + 60, cell.bottom() + 60, QImage::Format_ARGB32);
  page.fill(kPaper);
  {
    QPainter painter(&page);
    List().itemDelegate()->paint(&painter, option, model.index(0, 0));
  }

  int outside = 0;
  int inside = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (page.pixel(x, y) == kPaper) continue;
      ++(cell.contains(x, y) ? inside : outside);
    }
  }
  EXPECT_EQ(outside, 0) << "pixels drawn outside the cell";
  EXPECT_GT(inside, 0) << "nothing drawn in the cell";
}

INSTANTIATE_TEST_SUITE_P(Texts, CellClipTest,
                         ::testing::Values(ClipCase{"MarksStackedAboveTheRow", Stacked(u'a', 200)},
                                           ClipCase{"MarksStackedOnACapital", Stacked(u'Å', 12)},
                                           ClipCase{"MarksBelowTheRow",
                                                    QString(u'g') + QString(60, QChar(0x0323))},
                                           ClipCase{"TooWideForTheColumn", QString(200, u'W')}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether fontconfig knows an installed face with a glyph for `codePoint`.
bool SomeFaceHas(char32_t codePoint) {
  const std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> characters(FcCharSetCreate(),
                                                                           FcCharSetDestroy);
  FcCharSetAddChar(characters.get(), codePoint);
  const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                        FcPatternDestroy);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters.get());
  const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> fields(
      FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
  const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> faces(
      FcFontList(nullptr, pattern.get(), fields.get()), FcFontSetDestroy);
  return faces != nullptr && faces->nfont > 0;
}

using FontCoverageTest = FormTest;

// Characters of scripts that a machine may or may not have a face for,
// and ones that every machine that shows the window has: the list's
// coverage follows the installed faces.
TEST_F(FontCoverageTest, TheListDrawsACharacterWhereAnInstalledFaceHasIt) {
  CreateAndShowForm();
  const vcl::qt::FontCoverage coverage(List().font());
  const char32_t characters[] = {U'\u00E9',     U'\u30A8', U'\u3013', U'\u05D0', U'\u0627',
                                 U'\u0416',     U'\uD55C', U'\u1100', U'\u0F40', U'\u1200',
                                 U'\u13A0',     U'\u0D15', U'\u1780', U'\uA500', U'\U0001E900',
                                 U'\U00011400', U'\u2E80', U'\u0301', U'\u2603', U'\U0001F600'};
  int drawable = 0;
  for (const char32_t c : characters) {
    const bool expected = SomeFaceHas(c);
    EXPECT_EQ(coverage.CanDraw(c), expected) << "U+" << std::hex << static_cast<unsigned>(c);
    // Asked again, it answers the same.
    EXPECT_EQ(coverage.CanDraw(c), expected) << "U+" << std::hex << static_cast<unsigned>(c);
    drawable += expected ? 1 : 0;
  }
  // The window's own faces (the Japanese one, the escape mark's) are there.
  EXPECT_GE(drawable, 3);
}

// No face has a glyph for a code point that no character is assigned to.
TEST_F(FontCoverageTest, AnUnassignedCodePointDrawsInNoFace) {
  CreateAndShowForm();
  const vcl::qt::FontCoverage coverage(List().font());
  EXPECT_FALSE(coverage.CanDraw(U'\u0378'));
  EXPECT_FALSE(coverage.CanDraw(U'\U0003FFFD'));
}

// The escape a view draws for `codePoint`.
std::u16string EscapeOf(char32_t codePoint) {
  QString digits = QString::number(static_cast<uint>(codePoint), 16).toUpper();
  digits = digits.rightJustified(4, u'0');
  return u"\u3013" + digits.toStdU16String() + u"\u3013";
}

// Names of a letter each, of scripts a machine may or may not have a face
// for: a name whose letter no installed face has draws it as an escape, and
// one whose letter a face has draws it as it is.
TEST_F(FontCoverageTest, TheListEscapesWhatNoFaceDrawsAndDrawsTheRest) {
  const char32_t letters[] = {U'\u30A8', U'\u0416', U'\uD55C', U'\u0F40',     U'\u1200',
                              U'\u13A0', U'\u1780', U'\uA500', U'\U0001E900', U'\u10D0'};
  Snapshot snapshot;
  for (const char32_t letter : letters) {
    snapshot.push_back({.name = u"x" + QString::fromUcs4(&letter, 1).toStdU16String(),
                        .processId = snapshot.size() + 1,
                        .threadCount = 1});
  }
  ServeSnapshots({snapshot});
  CreateAndShowForm();
  const std::vector<std::u16string> drawn = ColumnTexts(0);
  ASSERT_EQ(drawn.size(), std::size(letters));
  int escaped = 0;
  for (std::size_t row = 0; row < drawn.size(); ++row) {
    const bool someFaceHas = SomeFaceHas(letters[row]);
    const std::u16string expected =
        someFaceHas ? snapshot[row].name : u"x" + EscapeOf(letters[row]);
    EXPECT_EQ(drawn[row], expected) << "U+" << std::hex << static_cast<unsigned>(letters[row]);
    escaped += someFaceHas ? 0 : 1;
  }
  // Japanese and Cyrillic, in the window's own face, draw.
  EXPECT_LE(escaped, static_cast<int>(std::size(letters)) - 2);
}

using LookAlikeRepaintTest = FormTest;

// A refresh that keeps the row count and a row's name, but brings a name
// that looks like it: the row draws otherwise, so the view repaints it.
TEST_F(LookAlikeRepaintTest, ARowIsRepaintedWhenAnotherComesToLookLikeIt) {
  const Snapshot before = {{.name = u"caf\u00E9", .processId = 1, .threadCount = 1},
                           {.name = u"init", .processId = 2, .threadCount = 1}};
  Snapshot after = before;
  after[1].name = u"cafe\u0301";
  ServeSnapshots({before, after, before});
  CreateAndShowForm();
  ASSERT_EQ(ColumnTexts(0)[0], u"caf\u00E9");

  for (const std::u16string_view expected : {u"caf\u3013"
                                             u"00E9\u3013",
                                             u"caf\u00E9"}) {
    SCOPED_TRACE(::testing::Message()
                 << "to " << QString::fromStdU16String(std::u16string(expected)).toStdString());
    QSignalSpy changes(&Model(), &QAbstractItemModel::dataChanged);
    QTest::mouseClick(&Button(), Qt::LeftButton);
    EXPECT_EQ(ColumnTexts(0)[0], expected);
    bool repainted = false;
    for (const QList<QVariant>& change : changes) {
      const auto first = change[0].value<QModelIndex>();
      const auto last = change[1].value<QModelIndex>();
      repainted |= first.row() <= 0 && last.row() >= 0 && first.column() == 0;
    }
    EXPECT_TRUE(repainted) << "the row that came to look like another was not repainted";
  }
}

}  // namespace
}  // namespace proclist::testing
