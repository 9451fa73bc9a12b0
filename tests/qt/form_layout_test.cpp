// The window as TFORM1 describes it: the widgets, their geometry while the
// window is resized, the window's hints, colours, font and tab order.
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "form_fixture.h"
#include "vcl/qt/appearance.h"

using namespace Qt::StringLiterals;

namespace proclist::testing {
namespace {

using FormLayoutTest = FormTest;

// Takes a width and a height, not a far corner: Geometry(0, 33, 423, 164) covers rows 33 to 196,
// the last row of a window 197 high.
QRect Geometry(int left, int top, int width, int height) {
  return {left, top, width, height};
}

TEST_F(FormLayoutTest, BuildsTheWidgetTreeOfTheFormDescription) {
  CreateForm();

  QWidget& window = Window();
  EXPECT_TRUE(window.isWindow());
  EXPECT_EQ(window.windowTitle(), u"Form1"_s);
  EXPECT_EQ(window.size(), QSize(423, 197));

  EXPECT_EQ(Panel().parentWidget(), &window);
  EXPECT_EQ(List().parentWidget(), &window);
  EXPECT_EQ(Button().parentWidget(), &Panel());
  EXPECT_EQ(Label().parentWidget(), &Panel());

  // The strip and the list share the client height with no gap or overlap: 33 + 164 = 197.
  EXPECT_EQ(Panel().geometry(), Geometry(0, 0, 423, 33));
  EXPECT_EQ(qobject_cast<QFrame*>(&Panel())->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(Button().geometry(), Geometry(24, 5, 75, 25));
  EXPECT_EQ(Button().text(), u"表示更新"_s);
  EXPECT_EQ(Label().text(), u"Label1"_s);
  EXPECT_EQ(Label().pos(), QPoint(112, 12));
  EXPECT_EQ(List().geometry(), Geometry(0, 33, 423, 164));
  EXPECT_EQ(List().frameShape(), QFrame::NoFrame);
}

TEST_F(FormLayoutTest, LabelIsSizedToItsTextInTheFormsFont) {
  CreateForm();
  const QFontMetrics metrics(Label().font());
  // No margin is allowed for: the label is as wide as the text's advance and one line high. Both
  // are measured, as they depend on the font installed.
  EXPECT_EQ(Label().size(), QSize(metrics.horizontalAdvance(u"Label1"_s), metrics.height()));
  // With plain text a caption that looks like markup is shown as typed and not interpreted.
  EXPECT_EQ(Label().textFormat(), Qt::PlainText);
}

// The list takes what the 33 pixel strip leaves of the client height: 600 - 33 = 567, and 40 - 33
// = 7.
struct ResizeCase {
  QSize client;
  QRect list;
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
  ::PrintTo(c.client, out);
}

class FormResizeTest : public FormTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(FormResizeTest, ListFillsTheRestAndTheStripKeepsItsControls) {
  CreateAndShowForm();
  const ResizeCase& c = GetParam();

  Window().resize(c.client);
  // Lets events queued by the resize be handled before any geometry is read.
  QCoreApplication::processEvents();

  EXPECT_EQ(form_->ClientWidth(), c.client.width());
  EXPECT_EQ(form_->ClientHeight(), c.client.height());
  EXPECT_EQ(Window().size(), c.client);
  EXPECT_EQ(Panel().geometry(), Geometry(0, 0, c.client.width(), 33));
  EXPECT_EQ(List().geometry(), c.list);
  EXPECT_EQ(Button().geometry(), Geometry(24, 5, 75, 25));
  EXPECT_EQ(Label().pos(), QPoint(112, 12));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormResizeTest,
                         ::testing::Values(ResizeCase{{800, 600}, {0, 33, 800, 567}},
                                           ResizeCase{{423, 197}, {0, 33, 423, 164}},
                                           ResizeCase{{150, 40}, {0, 33, 150, 7}}),
                         [](const auto& info) {
                           // Gives names such as "800x600"; a test name may not hold spaces or
                           // punctuation, so the two numbers are joined by a letter.
                           const QSize size = info.param.client;
                           return std::to_string(size.width()) + "x" +
                                  std::to_string(size.height());
                         });

TEST_F(FormLayoutTest, IsCentredOnTheScreenWhenFirstShown) {
  CreateAndShowForm();
  // The frame is known only once the window is shown (the offscreen
  // platform draws one too); the window is centred by its frame.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect frame = Window().frameGeometry();
  EXPECT_EQ(Window().size(), QSize(423, 197));
  // The halves are whole-number divisions, so an odd remainder leaves the spare pixel on the right
  // or at the bottom: 800 - 423 = 377 gives an offset of 188.
  EXPECT_EQ(frame.topLeft(), QPoint(screen.left() + (screen.width() - frame.width()) / 2,
                                    screen.top() + (screen.height() - frame.height()) / 2));
  // The centring sum also holds for a frame larger than the screen, with a negative offset; these
  // two checks rule that out.
  EXPECT_GE(frame.left(), screen.left());
  EXPECT_GE(frame.top(), screen.top());
  // The form's bounds are its frame's.
  EXPECT_EQ(form_->BoundsRect(),
            (vcl::TRect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}));
  // QRect's right() and bottom() are the last pixels inside, while a TRect ends one past them,
  // hence the + 1: a screen 800 wide from 0 has right() 799 and is expected to end at 800.
  EXPECT_EQ(widgetSet_.DesktopRect(),
            (vcl::TRect{screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1}));
}

TEST_F(FormLayoutTest, OffersCloseButNeitherMinimiseNorMaximise) {
  CreateForm();
  const Qt::WindowFlags flags = Window().windowFlags();
  // The mask drops the hint bits and leaves the window type, so a dialog or tool window would fail
  // here.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  // This hint turns off the default title bar hints, so the ones wanted must each be set, as
  // checked next.
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  // Resizable: no fixed size.
  EXPECT_NE(Window().minimumSize(), Window().maximumSize());
}

TEST_F(FormLayoutTest, UsesTheButtonFaceColourAndTheFormsFont) {
  CreateForm();
  const QPalette palette = Window().palette();
  EXPECT_EQ(palette.color(QPalette::Window), palette.color(QPalette::Button));
  // A default-constructed QPalette is the application's, so the text colour must be the one other
  // windows get.
  EXPECT_EQ(palette.color(QPalette::WindowText), QPalette().color(QPalette::WindowText));

  for (QWidget* widget : {&Window(), &Panel(), static_cast<QWidget*>(&Button()),
                          static_cast<QWidget*>(&Label()), static_cast<QWidget*>(&List())}) {
    // family() returns the name asked for, installed or not, so this holds on any system; what the
    // name resolves to is checked further down.
    EXPECT_EQ(widget->font().family(), u"ＭＳ Ｐゴシック"_s) << widget->metaObject()->className();
    // pixelSize() is -1 for a font set in points, so this also shows that the size was given in
    // pixels.
    EXPECT_EQ(widget->font().pixelSize(), 12) << widget->metaObject()->className();
  }
  // The form's face is not on Linux; it must resolve to an installed
  // Japanese face, not to a Latin fallback that shows boxes.
  const QString resolved = QFontInfo(Label().font()).family();
  EXPECT_TRUE(resolved == u"IPAPGothic" || resolved == u"IPA Pゴシック" ||
              resolved == u"VL PGothic" || resolved == u"Noto Sans CJK JP")
      << resolved.toStdString();
  // The character is one from the button's caption; a family name alone would not prove that the
  // face has its glyph.
  EXPECT_TRUE(QFontMetrics(Label().font()).inFontUcs4(U'更'));
}

// The three named colours are looked up in the palette passed in. The last value carries its own
// bytes, lowest first: 0x99 is red, 0x66 green and 0x33 blue.
TEST(AppearanceTest, MapsColours) {
  const QPalette palette;
  EXPECT_EQ(vcl::qt::ToQColor(vcl::clBtnFace, palette), palette.color(QPalette::Button));
  EXPECT_EQ(vcl::qt::ToQColor(vcl::clWindowText, palette), palette.color(QPalette::WindowText));
  EXPECT_EQ(vcl::qt::ToQColor(vcl::clWindow, palette), palette.color(QPalette::Base));
  // 0x00BBGGRR
  EXPECT_EQ(vcl::qt::ToQColor(0x00336699, palette), QColor(0x99, 0x66, 0x33));
}

TEST_F(FormLayoutTest, TabOrderFollowsTheForm) {
  CreateAndShowForm();
  // ListView1 has tab order 0 on the form, Panel1 (holding Button1) 1.
  EXPECT_EQ(Window().focusWidget(), &List());
  std::vector<QWidget*> visited;
  QWidget* widget = &List();
  // The focus chain is a ring that also holds widgets Tab skips. Four stops make two rounds, which
  // shows that nothing else takes Tab in between; the limit of 200 steps ends the loop if too few
  // stops are found.
  for (int step = 0; step < 200 && visited.size() < 4; ++step) {
    widget = widget->nextInFocusChain();
    // TabFocus is one bit of the policy, so the test also accepts wider policies such as
    // StrongFocus.
    if ((widget->focusPolicy() & Qt::TabFocus) != 0) visited.push_back(widget);
  }
  const std::vector<QWidget*> expected{&Button(), &List(), &Button(), &List()};
  EXPECT_EQ(visited, expected);
}

TEST_F(FormLayoutTest, CarriesTheApplicationIcon) {
  CreateForm();
  // Only the three sizes below are required; the icon may offer others as well.
  const QList<QSize> sizes = Window().windowIcon().availableSizes();
  for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) {
    EXPECT_TRUE(sizes.contains(size)) << size.width();
  }
}

}  // namespace
}  // namespace proclist::testing
