// What a refresh leaves in the window, read back from the X server: pixel
// for pixel what the window draws when it paints everything anew. A
// refresh that keeps the row count repaints only the cells whose text
// changed, and one that changes it resizes the count's label, so both must
// leave nothing of the old texts drawn. The cases are the ones the Windows
// window is tested against. Run on Qt's X platform under Xvfb
// (tests/e2e/in_xsession.sh); an X expose alone would only show Qt's
// backing store again, a resize makes Qt paint the whole window.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <string>

#include "form_fixture.h"
#include "support/refresh_cases.h"

namespace proclist::testing {
namespace {

using testing_support::NumberedRows;
using testing_support::Snapshot;

// Handles events until a few rounds in a row paint nothing (a refresh's
// layout and repaint take a round or two), within a bound.
void Settle() {
  PaintCounter counter;
  qApp->installEventFilter(&counter);
  for (int round = 0, quiet = 0; round < 100 && quiet < 3; ++round) {
    const int before = counter.paints;
    QCoreApplication::processEvents();
    quiet = counter.paints == before ? quiet + 1 : 0;
  }
  qApp->removeEventFilter(&counter);
}

// The window's client area as the X server holds it, once the window has
// painted what it was asked to.
QImage Captured(QWidget& window) {
  Settle();
  return QGuiApplication::primaryScreen()
      ->grabWindow(window.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Where the two differ, for a failure message ("" when equal).
std::string Difference(const QImage& shown, const QImage& whole) {
  if (shown.size() != whole.size()) {
    return "the sizes differ: " + std::to_string(shown.width()) + "x" +
           std::to_string(shown.height()) + " against " + std::to_string(whole.width()) + "x" +
           std::to_string(whole.height());
  }
  QRect box;
  int count = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == whole.pixel(x, y)) continue;
      ++count;
      box |= QRect(x, y, 1, 1);
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ within " + std::to_string(box.x()) + "," +
         std::to_string(box.y()) + " " + std::to_string(box.width()) + "x" +
         std::to_string(box.height());
}

class RepaintCaptureTest : public FormTest,
                           public ::testing::WithParamInterface<testing_support::RepaintCase> {
 protected:
  // Resizes the window and waits (bounded) until the X server has given it
  // its new size (the widget takes it at once, the window manager later)
  // and it has painted at it.
  void ResizeTo(QSize size) {
    Window().resize(size);
    const auto resized = [&] {
      return Window().size() == size &&
             QGuiApplication::primaryScreen()->grabWindow(Window().winId()).size() == size;
    };
    ASSERT_TRUE(QTest::qWaitFor(resized, 5000)) << "the window was not resized";
    Settle();
  }
};

TEST_P(RepaintCaptureTest, TheWindowShowsWhatAWholeRepaintDraws) {
  const testing_support::RepaintCase& c = GetParam();
  ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "not on an X server";
  ServeSnapshots({NumberedRows(c.rowsBefore, 0), NumberedRows(c.rowsAfter, 1)});
  CreateAndShowForm();
  // Activation changes the palette the window paints with: it happens once,
  // before the refresh.
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  List().scrollTo(Model().index(c.topBefore, 0), QAbstractItemView::PositionAtTop);
  Settle();
  ASSERT_EQ(Model().rowCount(), c.rowsBefore);
  ASSERT_EQ(List().indexAt(QPoint(0, 0)).row(), c.topBefore);

  QTest::mouseClick(&Button(), Qt::LeftButton);
  ASSERT_EQ(Model().rowCount(), c.rowsAfter);
  const QImage shown = Captured(Window());
  const QSize size = Window().size();
  ResizeTo(size + QSize(1, 1));
  ResizeTo(size);
  const QImage whole = Captured(Window());
  EXPECT_EQ(Difference(shown, whole), "");
}

using StackedMarksCaptureTest = FormTest;

// A name of stacked marks between plain rows of one name: each plain row
// shows as its twin far from the name, and the headers as with no such
// name, in the window as the X server holds it.
TEST_F(StackedMarksCaptureTest, LeaveTheRowsAroundThemAsTheirTwins) {
  ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "not on an X server";
  constexpr int kRows = 8;
  constexpr int kMarked = 3;
  Snapshot plain(kRows, {.name = u"plain", .processId = 8, .threadCount = 1});
  Snapshot marked = plain;
  marked[kMarked].name = u"a" + std::u16string(200, u'\u0301');
  ServeSnapshots({plain, marked});
  CreateAndShowForm();
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  const QImage before = Captured(Window());
  QTest::mouseClick(&Button(), Qt::LeftButton);
  const QImage shown = Captured(Window());

  QWidget& rows = *List().viewport();
  const auto rowRect = [&](int row) {
    const QRect rect = List().visualRect(Model().index(row, 0));
    return QRect(rows.mapTo(&Window(), QPoint(0, rect.top())), QSize(rows.width(), rect.height()));
  };
  const QRect twin = rowRect(kRows - 1);
  ASSERT_LE(twin.bottom(), rows.mapTo(&Window(), QPoint(0, rows.height())).y());
  EXPECT_NE(shown.copy(rowRect(kMarked)), shown.copy(twin)) << "the name is not drawn";
  for (int row = 0; row < kRows - 1; ++row) {
    if (row == kMarked) continue;
    EXPECT_EQ(shown.copy(rowRect(row)), shown.copy(twin)) << "row " << row << " is drawn over";
  }
  const QRect header(List().header()->mapTo(&Window(), QPoint(0, 0)), List().header()->size());
  EXPECT_EQ(Difference(shown.copy(header), before.copy(header)), "");
}

INSTANTIATE_TEST_SUITE_P(Refreshes, RepaintCaptureTest,
                         ::testing::ValuesIn(testing_support::kRepaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace proclist::testing
