// A name whose marks stack far above its base character ("a" and 200
// U+0301), read back from the X server after the window has painted
// everything anew: nothing outside its cell differs from the same window
// with a plain "a" there. Run on Qt's X platform under Xvfb
// (tests/e2e/in_xsession.sh).
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <string>

#include "form_fixture.h"

namespace proclist::testing {
namespace {

using CellClipCaptureTest = FormTest;

constexpr int kRow = 2;

Snapshot WithNameAt(std::u16string name) {
  Snapshot snapshot = NumberedProcesses(5);
  snapshot[kRow].name = std::move(name);
  return snapshot;
}

// Handles events until a few rounds in a row paint nothing, within a bound.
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

class CellClipCapture : public CellClipCaptureTest {
 protected:
  // The window as the X server holds it after painting all of itself: a
  // resize and back makes Qt paint everything, where an expose would only
  // show its backing store again.
  QImage WholeRepaint() {
    const QSize size = Window().size();
    for (const QSize step : {size + QSize(1, 1), size}) {
      Window().resize(step);
      const auto resized = [&] {
        return Window().size() == step &&
               QGuiApplication::primaryScreen()->grabWindow(Window().winId()).size() == step;
      };
      EXPECT_TRUE(QTest::qWaitFor(resized, 5000)) << "the window was not resized";
      Settle();
    }
    return QGuiApplication::primaryScreen()
        ->grabWindow(Window().winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(CellClipCapture, StackedMarksPaintNothingOutsideTheirCell) {
  ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "not on an X server";
  std::u16string tall = u"a";
  tall.append(200, u'\u0301');
  ServeSnapshots({WithNameAt(u"a"), WithNameAt(tall)});
  CreateAndShowForm();
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  // The focus where the click leaves it, so that only the name differs.
  Button().setFocus(Qt::OtherFocusReason);
  const QImage plain = WholeRepaint();

  QTest::mouseClick(&Button(), Qt::LeftButton);
  ASSERT_EQ(Model().rowCount(), 5);
  const QImage marked = WholeRepaint();
  ASSERT_EQ(marked.size(), plain.size());

  const QRect cellInList = List().visualRect(Model().index(kRow, 0));
  const QRect cell(List().viewport()->mapTo(&Window(), cellInList.topLeft()), cellInList.size());
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixel(x, y) == marked.pixel(x, y)) continue;
      ++(cell.contains(x, y) ? inside : outside);
    }
  }
  EXPECT_GT(inside, 0) << "the marks were not drawn";
  EXPECT_EQ(outside, 0) << "pixels outside the cell changed";
}

}  // namespace
}  // namespace proclist::testing
