// A whole refresh through the real Qt view (offscreen platform) against the
// same refresh with no view attached, over the same synthetic snapshot
// served by a fake query behind the real binding, each refresh changing
// the CPU time of a few processes as a live table does. The view is a view
// of the rows: it should cost what is visible, not what is listed.
//
// Beside it, what the view's departure from a plain Qt view buys: the
// repaint of only the changed cells against a repaint of every visible one;
// and what a user waits for in the other cases, a refresh that changes the
// row count and a repaint of the whole list, as a scroll or an expose asks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "common/headless_form.h"
#include "common/realistic_values.h"
#include "common/synthetic_query.h"
#include "vcl/forms.h"
#include "vcl/qt/qt_widget_set.h"
#include "vcl/qt/widget_peer.h"

namespace {

class PaintCounter final : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The program's window, shown on the offscreen platform.
class QtForm {
 public:
  QtForm() {
    application_.Initialize();
    application_.CreateForm(form_);
    form_->Show();
    view_ = qobject_cast<QTreeView*>(vcl::qt::WidgetOf(*form_->ListView1));
    if (view_ == nullptr) {
      std::fprintf(stderr, "the list view has no QTreeView\n");
      std::exit(1);
    }
    view_->viewport()->installEventFilter(&paintCounter_);
    // The first paint comes once the offscreen window is exposed.
    if (!SettleUntilPainted(0)) {
      std::fprintf(stderr, "the list was never painted\n");
      std::exit(1);
    }
  }

  // What the refresh button does, then what the event loop does next: the
  // view's layout and its repaint.
  void Refresh() {
    const int paintsBefore = paintCounter_.paints;
    form_->Button1Click(form_->Button1);
    if (!SettleUntilPainted(paintsBefore)) {
      std::fprintf(stderr, "the refresh did not repaint the list\n");
      std::exit(1);
    }
  }
  int RowCount() const { return view_->model()->rowCount(); }

  // The whole list painted again, as a scroll or an expose asks.
  void RepaintWhole() {
    const int paintsBefore = paintCounter_.paints;
    view_->viewport()->update();
    if (!SettleUntilPainted(paintsBefore)) {
      std::fprintf(stderr, "the list was not repainted\n");
      std::exit(1);
    }
  }
  // A refresh whose rows are all repainted, as a view that does not compare
  // the visible cells with what they showed repaints them.
  void RefreshRepaintingEveryVisibleCell() {
    const int paintsBefore = paintCounter_.paints;
    form_->Button1Click(form_->Button1);
    view_->viewport()->update();
    if (!SettleUntilPainted(paintsBefore)) {
      std::fprintf(stderr, "the refresh did not repaint the list\n");
      std::exit(1);
    }
  }

 private:
  // Runs the event loop until the list has been painted since `paints`;
  // false if that has not happened within a second.
  bool SettleUntilPainted(int paints) {
    QElapsedTimer timer;
    timer.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (paintCounter_.paints == paints && timer.elapsed() < 1000);
    return paintCounter_.paints != paints;
  }

  vcl::qt::QtWidgetSet widgetSet_;
  vcl::TApplication application_{widgetSet_};
  TForm1* form_ = nullptr;
  QTreeView* view_ = nullptr;
  PaintCounter paintCounter_;
};

// Two tables of `count` records that differ as two refreshes of a live
// table do: the CPU time of a few busy processes (one in 64, among them
// the second row, in view) has moved on.
struct SnapshotPair {
  explicit SnapshotPair(std::size_t count)
      : first(proclist::bench::RealisticRecords(count)), second(Busier(count)) {}

  static std::vector<testing_support::FixtureRecord> Busier(std::size_t count) {
    std::vector<testing_support::FixtureRecord> records = proclist::bench::RealisticRecords(count);
    for (std::size_t i = 1; i < records.size(); i += 64) records[i].userTime += 10'000'000;
    return records;
  }

  proclist::bench::SyntheticSnapshot first;
  proclist::bench::SyntheticSnapshot second;
};

SnapshotPair& SnapshotsOf(std::int64_t count) {
  static std::map<std::int64_t, std::unique_ptr<SnapshotPair>> snapshots;
  auto& pair = snapshots[count];
  if (!pair) pair = std::make_unique<SnapshotPair>(static_cast<std::size_t>(count));
  return *pair;
}

// Two tables a process apart, as a refresh finds when a process started or
// ended: the row count changes. Their counts are not a SnapshotPair's, so
// that every refresh changes what the view shows, whatever ran before.
struct CountChangePair {
  explicit CountChangePair(std::size_t count)
      : first(proclist::bench::RealisticRecords(count + 1)),
        second(proclist::bench::RealisticRecords(count + 2)) {}

  proclist::bench::SyntheticSnapshot first;
  proclist::bench::SyntheticSnapshot second;
};

CountChangePair& CountChangesOf(std::int64_t count) {
  static std::map<std::int64_t, std::unique_ptr<CountChangePair>> snapshots;
  auto& pair = snapshots[count];
  if (!pair) pair = std::make_unique<CountChangePair>(static_cast<std::size_t>(count));
  return *pair;
}

// One window of each kind for the whole run, as the program has one: each
// refresh reuses the rows of the one before. Ended in main(), while Qt is
// still whole; Qt does not survive widgets destroyed at exit.
std::unique_ptr<QtForm> qtForm;
std::unique_ptr<proclist::bench::HeadlessForm> headlessForm;

template <class Form>
Form& FormOf();
template <>
QtForm& FormOf<QtForm>() {
  if (!qtForm) qtForm = std::make_unique<QtForm>();
  return *qtForm;
}
template <>
proclist::bench::HeadlessForm& FormOf<proclist::bench::HeadlessForm>() {
  if (!headlessForm) headlessForm = std::make_unique<proclist::bench::HeadlessForm>();
  return *headlessForm;
}

// Of two tables, the one `form` does not show now, which it is then served:
// each form's refreshes alternate between the two, across the benchmark's
// runs too, so that every refresh changes the table it shows.
const proclist::bench::SyntheticSnapshot& NextTable(const void* form,
                                                    const proclist::bench::SyntheticSnapshot& a,
                                                    const proclist::bench::SyntheticSnapshot& b) {
  static std::map<const void*, const proclist::bench::SyntheticSnapshot*> shown;
  const proclist::bench::SyntheticSnapshot*& table = shown[form];
  table = table == &a ? &b : &a;
  return *table;
}

template <class Form>
void BM_Refresh(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  SnapshotPair& snapshots = SnapshotsOf(count);
  Form& form = FormOf<Form>();
  for (auto _ : state) {
    proclist::bench::ServeSyntheticSnapshot(NextTable(&form, snapshots.first, snapshots.second));
    form.Refresh();
  }
  if (form.RowCount() != count) {
    std::fprintf(stderr, "%d rows instead of %lld\n", form.RowCount(),
                 static_cast<long long>(count));
    std::exit(1);
  }
  state.counters["records"] = static_cast<double>(count);
}

void BM_Refresh_QtView(benchmark::State& state) {
  BM_Refresh<QtForm>(state);
}

// The departure against the view without it (BM_Refresh_QtView is the view
// with it).
void BM_QtSameCount_EveryVisibleCell(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  SnapshotPair& snapshots = SnapshotsOf(count);
  QtForm& form = FormOf<QtForm>();
  for (auto _ : state) {
    proclist::bench::ServeSyntheticSnapshot(NextTable(&form, snapshots.first, snapshots.second));
    form.RefreshRepaintingEveryVisibleCell();
  }
  state.counters["records"] = static_cast<double>(count);
}

// A refresh that changes the row count: the model is reset and every
// visible cell painted.
void BM_QtCountChange(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  CountChangePair& snapshots = CountChangesOf(count);
  QtForm& form = FormOf<QtForm>();
  for (auto _ : state) {
    proclist::bench::ServeSyntheticSnapshot(NextTable(&form, snapshots.first, snapshots.second));
    form.Refresh();
  }
  state.counters["records"] = static_cast<double>(count);
}

void BM_QtRepaint(benchmark::State& state) {
  QtForm& form = FormOf<QtForm>();
  for (auto _ : state) form.RepaintWhole();
}

void BM_Refresh_NoView(benchmark::State& state) {
  BM_Refresh<proclist::bench::HeadlessForm>(state);
}

BENCHMARK(BM_Refresh_QtView)
    ->ArgName("records")
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_NoView)
    ->ArgName("records")
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSameCount_EveryVisibleCell)
    ->ArgName("records")
    ->Arg(10'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtCountChange)
    ->ArgName("records")
    ->Arg(10'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtRepaint)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qtForm.reset();
  headlessForm.reset();
  return 0;
}
