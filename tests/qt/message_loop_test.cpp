// The message loop: it runs until the main form is closed, and closing the
// window is what ends it.
#include <QGuiApplication>
#include <QTimer>

#include "form_fixture.h"

namespace proclist::testing {
namespace {

using MessageLoopTest = FormTest;

TEST_F(MessageLoopTest, ClosingTheWindowEndsTheLoop) {
  CreateForm();
  bool shownInLoop = false;
  QTimer::singleShot(0, &Window(), [&] {
    shownInLoop = Window().isVisible();
    Window().close();
  });

  application_.Run();

  EXPECT_TRUE(shownInLoop);
  EXPECT_TRUE(application_.Terminated());
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(MessageLoopTest, OnlyTheMainFormClosingEndsTheLoop) {
  CreateForm();
  // Another top-level window closing (a message box, say) must not end it.
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
  QWidget other;
  int turns = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &Window(), [&] {
    ++turns;
    if (turns == 1) {
      other.show();
    } else if (turns == 2) {
      other.close();
    } else {
      EXPECT_FALSE(application_.Terminated());
      Window().close();
    }
  });
  timer.start(0);

  application_.Run();

  EXPECT_EQ(turns, 3);
  EXPECT_TRUE(application_.Terminated());
}

}  // namespace
}  // namespace proclist::testing
