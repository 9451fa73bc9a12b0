// The error report: a modal message box with the error icon, one OK button,
// the application's title and the text rule; the window stays up and keeps
// working after an error in either event.
#include <QMessageBox>
#include <QTest>

#include "form_fixture.h"

using namespace Qt::StringLiterals;

namespace proclist::testing {
namespace {

// A copy of the box's properties, kept after the callback that received the box has returned. The
// defaults for icon, format and modality differ from what ExpectErrorBox demands, so a value that
// was never captured fails the check.
struct CapturedBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  Qt::TextFormat format = Qt::AutoText;
  Qt::WindowModality modality = Qt::NonModal;
};

class ErrorReportTest : public FormTest {
 protected:
  ErrorReportTest() {
    widgetSet_.SetMessageBoxInterceptor([this](QMessageBox& box) {
      // The values fill CapturedBox by position, so their order must follow the order of its
      // fields.
      boxes_.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                        box.textFormat(), box.windowModality()});
    });
  }
  std::vector<CapturedBox> boxes_;
};

void ExpectErrorBox(const CapturedBox& box, const QString& title, const QString& text) {
  EXPECT_EQ(box.title, title);
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box.format, Qt::PlainText);
  EXPECT_EQ(box.modality, Qt::ApplicationModal);
}

TEST_F(ErrorReportTest, TitleIsTheExecutablesNameUpToItsFirstDot) {
  // The title comes from the program's file name, so renaming the test executable breaks this test
  // and the others that expect the same literal.
  CreateForm();
  // This test program is tests/qt/proclist_qt_tests.
  EXPECT_EQ(application_.Title, u"proclist_qt_tests");
}

struct BindingFailure {
  const char* name;
  // A plain function pointer, so a lambda used here can't capture anything; QueryFails therefore
  // writes its status inside the lambda.
  void (*arrange)();
  const char16_t* text;
  // Whether the binding itself is made (only the query then fails).
  bool binds;
};

void PrintTo(const BindingFailure& failure, std::ostream* out) {
  *out << failure.name;
}

// One table for both suites, so each failure is tried at the first show and again in a later
// click. The first two cases fail while binding; the third binds and then fails in the call, which
// is why only it sets binds.
const auto kBindingFailures = ::testing::Values(
    BindingFailure{"LibraryMissing", MakeLibraryMissing, u"Library not found: ntdll.dll.", false},
    BindingFailure{"FunctionMissing", MakeFunctionMissing,
                   u"Function not found: ntdll.dll.NtQuerySystemInformation.", false},
    BindingFailure{"QueryFails", [] { FailQueriesWith(0xC0000022); },
                   u"Process snapshot failed: status 0xC0000022.", true});

std::string BindingFailureName(const ::testing::TestParamInfo<BindingFailure>& info) {
  return info.param.name;
}

class ErrorAtShowTest : public ErrorReportTest,
                        public ::testing::WithParamInterface<BindingFailure> {};

TEST_P(ErrorAtShowTest, IsReportedAndTheWindowIsStillShown) {
  // Must come before the form is shown, since the show runs the first query. It also zeroes the
  // lookup count, so the counts below start here.
  GetParam().arrange();
  CreateAndShowForm();

  ASSERT_EQ(boxes_.size(), 1u);
  ExpectErrorBox(boxes_[0], u"proclist_qt_tests"_s, QString::fromUtf16(GetParam().text));
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_EQ(Label().text().toStdU16String(), u"プロセス数 : 0");
  EXPECT_EQ(LibraryLookups(), 1);
}

TEST_P(ErrorAtShowTest, EachLaterClickTriesAgainUntilTheQueryWorks) {
  GetParam().arrange();
  CreateAndShowForm();
  ASSERT_EQ(boxes_.size(), 1u);

  QTest::mouseClick(&Button(), Qt::LeftButton);

  // Nothing was remembered of the failure: a failed binding is looked up
  // anew, a binding once made is kept.
  ASSERT_EQ(boxes_.size(), 2u);
  ExpectErrorBox(boxes_[1], u"proclist_qt_tests"_s, QString::fromUtf16(GetParam().text));
  // A failed binding was looked up once at the show and once in the click, making 2; a query that
  // only returns an error stays bound after the first lookup.
  EXPECT_EQ(LibraryLookups(), GetParam().binds ? 1 : 2);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_FALSE(application_.Terminated());
  EXPECT_EQ(Label().text().toStdU16String(), u"プロセス数 : 0");

  // Neither rebinds nor zeroes the counters, so the next click takes a failed binding from 2
  // lookups to 3 and leaves a made one at 1.
  RepairProcessTable();
  QTest::mouseClick(&Button(), Qt::LeftButton);

  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(LibraryLookups(), GetParam().binds ? 1 : 3);
  // The failures left the snapshot queue alone, so these are the ids of the three processes that
  // the fixture's constructor queued.
  EXPECT_EQ(ColumnTexts(1), (std::vector<std::u16string>{u"0", u"1", u"30"}));
  EXPECT_EQ(Label().text().toStdU16String(), u"プロセス数 : 3");
}

INSTANTIATE_TEST_SUITE_P(Failures, ErrorAtShowTest, kBindingFailures, BindingFailureName);

class ErrorInAClickTest : public ErrorReportTest,
                          public ::testing::WithParamInterface<BindingFailure> {};

TEST_P(ErrorInAClickTest, LeavesTheWindowOpenAndWorking) {
  CreateAndShowForm();
  ASSERT_TRUE(boxes_.empty());

  // Done after a successful show, so the list holds rows that the failing refresh has to clear.
  GetParam().arrange();
  QTest::mouseClick(&Button(), Qt::LeftButton);

  ASSERT_EQ(boxes_.size(), 1u);
  ExpectErrorBox(boxes_[0], u"proclist_qt_tests"_s, QString::fromUtf16(GetParam().text));
  EXPECT_TRUE(Window().isVisible());
  EXPECT_FALSE(application_.Terminated());
  // The failed refresh emptied the list (the bracket closed on the way out)
  // and the count says so.
  EXPECT_EQ(Model().rowCount(), 0);
  // Recorded by the fixture whenever the model signals a reset, so it shows that the view was told
  // of an empty model, not just that the model is empty now.
  EXPECT_EQ(RowsAtLastReset(), 0);
  EXPECT_EQ(Label().text().toStdU16String(), u"プロセス数 : 0");

  // Binds the query afresh to the working loader, unlike RepairProcessTable, which leaves the
  // current binding in place.
  ServeSnapshots({NumberedProcesses(2)});
  QTest::mouseClick(&Button(), Qt::LeftButton);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Model().rowCount(), 2);
  EXPECT_EQ(Label().text().toStdU16String(), u"プロセス数 : 2");
}

INSTANTIATE_TEST_SUITE_P(Failures, ErrorInAClickTest, kBindingFailures, BindingFailureName);

TEST_F(ErrorReportTest, MessageTextIsNeverMarkup) {
  CreateForm();
  // Calls the widget set directly, with tags and an ampersand. Under Qt's AutoText such a string
  // would be taken for rich text, hence the check of both the unchanged text and the format.
  widgetSet_.ShowErrorMessage(u"t", u"<b>bold</b> & <i>x</i>");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, u"<b>bold</b> & <i>x</i>"_s);
  EXPECT_EQ(boxes_[0].format, Qt::PlainText);
}

}  // namespace
}  // namespace proclist::testing
