/*
 * Creates the application's form for a test and gives access to the Qt widgets behind its
 * controls. The constructor queues a default set of processes, which a test may replace before it
 * creates or shows the form. CreateForm must run before any accessor, since they all go through
 * form_, which it fills in.
 */
#include "form_fixture.h"

#include <QString>
#include <QTest>

#include "vcl/qt/widget_peer.h"

namespace proclist::testing {
namespace {

template <class T>
T& WidgetOf(const vcl::TControl* control) {
  EXPECT_NE(control, nullptr);
  // The cast yields null for a widget of another class, so a control backed by the wrong kind of
  // widget is reported here.
  auto* widget = qobject_cast<T*>(vcl::qt::WidgetOf(*control));
  EXPECT_NE(widget, nullptr) << "no widget of the expected class";
  return *widget;
}

}  // namespace

Snapshot ThreeProcesses() {
  return {
      {.name = u"", .processId = 0, .threadCount = 2, .userTime = 0, .kernelTime = 36'000'000'000},
      {.name = u"systemd",
       .processId = 1,
       .threadCount = 1,
       .workingSetSize = std::uint64_t{12'288} * 1024},
      {.name = u"エディタ",
       .processId = 30,
       .threadCount = 7,
       .userTime = 15'000'000,
       .workingSetSize = 409'600},
  };
}

// Ids and names count from 0: a count of 2 gives p0 and p1.
Snapshot NumberedProcesses(int count) {
  Snapshot snapshot;
  for (int i = 0; i < count; ++i) {
    snapshot.push_back({.name = u"p" + QString::number(i).toStdU16String(),
                        .processId = static_cast<std::uint64_t>(i),
                        .threadCount = 1});
  }
  return snapshot;
}

FormTest::FormTest() {
  ServeSnapshots({ThreeProcesses()});
}

FormTest::~FormTest() = default;

void FormTest::CreateForm() {
  application_.Initialize();
  application_.MainFormOnTaskBar = true;
  application_.CreateForm(form_);
  // Starts from the present row count, so the value is meaningful before the first reset. The list
  // is the connection's context object, so the handler goes away with it.
  rowsAtLastReset_ = Model().rowCount();
  QObject::connect(&Model(), &QAbstractItemModel::modelReset, &List(),
                   [this] { rowsAtLastReset_ = Model().rowCount(); });
}

void FormTest::CreateAndShowForm() {
  CreateForm();
  form_->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
}

QWidget& FormTest::Window() const {
  return WidgetOf<QWidget>(form_);
}
QWidget& FormTest::Panel() const {
  return WidgetOf<QWidget>(form_->Panel1);
}
QPushButton& FormTest::Button() const {
  return WidgetOf<QPushButton>(form_->Button1);
}
QLabel& FormTest::Label() const {
  return WidgetOf<QLabel>(form_->Label1);
}
QTreeView& FormTest::List() const {
  return WidgetOf<QTreeView>(form_->ListView1);
}

std::vector<std::u16string> FormTest::ColumnTexts(int column) const {
  std::vector<std::u16string> texts;
  for (int row = 0; row < Model().rowCount(); ++row) {
    // Reads the model's display role, so a test compares the text given to the view, not the name
    // in the snapshot.
    texts.push_back(Model().index(row, column).data().toString().toStdU16String());
  }
  return texts;
}

}  // namespace proclist::testing
