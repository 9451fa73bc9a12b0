// Ctrl+C in the list: the selected row, its five cells as the list shows
// them, tab-separated; with no row selected (as after a refresh, which keeps
// the current row but no selection) nothing, and the clipboard keeps what it
// held.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <string>

#include "form_fixture.h"
#include "support/names_as_shown.h"

namespace proclist::testing {
namespace {

using ListCopyTest = FormTest;

constexpr char16_t kHeld[] = u"held before";

void SelectRow(QTreeView& list, int row) {
  list.selectionModel()->setCurrentIndex(
      list.model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PressCopy(QTreeView& list) {
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
}

std::u16string ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdU16String();
}

// Every name of the table that tells names apart on screen: the pasted name
// is the one drawn, escapes and all, and the other cells follow it.
TEST_F(ListCopyTest, CopiesTheSelectedRowAsShown) {
  Snapshot snapshot;
  std::uint64_t processId = 100;
  for (const auto& name : testing_support::kNamesAsShown) {
    snapshot.push_back({.name = std::u16string(name.name),
                        .processId = processId++,
                        .threadCount = 3,
                        .userTime = 20'000'000,
                        .workingSetSize = 2048});
  }
  ServeSnapshots({snapshot});
  CreateAndShowForm();
  List().setFocus();
  for (int row = 0; row < Model().rowCount(); ++row) {
    const auto& name = testing_support::kNamesAsShown[row];
    SCOPED_TRACE(QString::fromUtf16(name.shown.data(), static_cast<qsizetype>(name.shown.size()))
                     .toStdString());
    QGuiApplication::clipboard()->setText(QString::fromUtf16(kHeld));
    SelectRow(List(), row);
    PressCopy(List());
    std::u16string drawn;
    for (int column = 0; column < Model().columnCount(); ++column) {
      if (column > 0) drawn += u'\t';
      drawn += Model().index(row, column).data().toString().toStdU16String();
    }
    EXPECT_EQ(ClipboardText(), drawn);
    EXPECT_EQ(ClipboardText(), std::u16string(testing_support::ShownBy(name, true)) + u"\t" +
                                   QString::number(100 + row).toStdU16String() +
                                   u"\t2 KB\t3\t0:00:02");
  }
}

TEST_F(ListCopyTest, CopiesNothingWithNoRowSelected) {
  ServeSnapshots({NumberedProcesses(20), NumberedProcesses(30)});
  CreateAndShowForm();
  List().setFocus();
  QGuiApplication::clipboard()->setText(QString::fromUtf16(kHeld));
  PressCopy(List());
  EXPECT_EQ(ClipboardText(), kHeld) << "before any selection";

  // A refresh keeps the current row, unselected: Qt's own copy would take
  // its name.
  SelectRow(List(), 4);
  QTest::mouseClick(&Button(), Qt::LeftButton);
  ASSERT_EQ(List().currentIndex().row(), 4);
  ASSERT_FALSE(List().selectionModel()->hasSelection());
  PressCopy(List());
  EXPECT_EQ(ClipboardText(), kHeld) << "after a refresh";

  SelectRow(List(), 4);
  PressCopy(List());
  EXPECT_EQ(ClipboardText(), u"p4\t4\t0 KB\t1\t0:00:00");
}

}  // namespace
}  // namespace proclist::testing
