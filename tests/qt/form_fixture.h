// A TForm1 built from TFORM1 by an application of its own over a widget set
// of its own, as the program builds it, and the widgets that show it.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "support/fake_process_table.h"
#include "vcl/forms.h"
#include "vcl/qt/qt_widget_set.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << 'x' << size.height();
}
inline void PrintTo(const QPoint& point, std::ostream* out) {
  *out << point.x() << ',' << point.y();
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace proclist::testing {

// Counts the paint events of the widgets it is installed on.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

using testing_support::FailQueriesWith;
using testing_support::FilledSnapshots;
using testing_support::LibraryLookups;
using testing_support::MakeFunctionMissing;
using testing_support::MakeLibraryMissing;
using testing_support::RepairProcessTable;
using testing_support::ServeSnapshots;
using testing_support::Snapshot;

// Three processes in no particular order of any column.
Snapshot ThreeProcesses();
// `count` processes named "p<i>" with PID i.
Snapshot NumberedProcesses(int count);

class FormTest : public ::testing::Test {
 protected:
  FormTest();
  ~FormTest() override;

  // Builds the form as main() does, up to (not including) Run().
  void CreateForm();
  // Creates the form and shows it as Run() does, without the message loop.
  void CreateAndShowForm();

  QWidget& Window() const;
  QWidget& Panel() const;
  QPushButton& Button() const;
  QLabel& Label() const;
  QTreeView& List() const;
  QAbstractItemModel& Model() const { return *List().model(); }

  // Column `column` of every row, as the view's model gives it.
  std::vector<std::u16string> ColumnTexts(int column) const;
  // The row count as the view was last told it by a model reset (one
  // comes whenever the count changes): a list left inside its update
  // bracket leaves it behind the list's own count.
  int RowsAtLastReset() const { return rowsAtLastReset_; }

  vcl::qt::QtWidgetSet widgetSet_;
  vcl::TApplication application_{widgetSet_};
  TForm1* form_ = nullptr;

 private:
  int rowsAtLastReset_ = 0;
};

}  // namespace proclist::testing
