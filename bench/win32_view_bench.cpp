// A whole refresh through the real Win32 window (the owner-data list view,
// shown and painted on the display) against the same refresh with no view
// attached, over the same synthetic snapshots served by a fake query behind
// the real binding. The refreshes alternate between two tables that differ,
// as two refreshes of a live table do, in the CPU time of a few processes
// (one in 64, one of them in view), so the count stays and each refresh
// repaints the cells in view that changed. The list holds only the row
// count and asks for the texts it paints, so the view should cost what is
// visible, not what is listed.
//
//   bench_win32_view.exe [--benchmark_repetitions=N] [--benchmark_min_time=S]
//                        [--benchmark_out=FILE.json]
#include "vcl/win32/win32_api.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "common/headless_form.h"
#include "common/interleaved_timer.h"
#include "common/realistic_values.h"
#include "common/synthetic_query.h"
#include "utf.h"
#include "vcl/forms.h"
#include "vcl/win32/native_window.h"
#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"

namespace {

using proclist::bench::HeadlessForm;
using proclist::bench::SyntheticSnapshot;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_win32_view: %s\n", what);
  std::exit(1);
}

HWND WindowOf(vcl::TControl& control) {
  auto* native = dynamic_cast<vcl::win32::NativeWindow*>(control.Peer());
  return native != nullptr ? native->Handle() : nullptr;
}

void PumpMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The program's window over the Win32 widget set, shown.
class Win32Form {
 public:
  Win32Form() {
    // A failed refresh is a broken benchmark, not a figure.
    vcl::win32::WidgetSet().SetErrorMessageInterceptor(
        [](const vcl::win32::ErrorMessageRequest& request) {
          std::fprintf(stderr, "bench_win32_view: error report: %s\n",
                       proclist::Utf16ToUtf8(vcl::win32::FromWide(request.text)).c_str());
          std::exit(1);
        });
    application_.Initialize();
    application_.MainFormOnTaskBar = true;
    application_.CreateForm(form_);
    form_->Show();
    PumpMessages();
    window_ = WindowOf(*form_);
    list_ = WindowOf(*form_->ListView1);
    if (window_ == nullptr || list_ == nullptr || !IsWindowVisible(list_)) {
      Fail("the window or its list is not shown");
    }
    Paint();
  }

  // What the refresh button does, then what the message loop does next:
  // the list, invalidated by the new row count, repaints its visible rows.
  void Refresh() {
    form_->Button1Click(form_->Button1);
    if (!GetUpdateRect(list_, nullptr, FALSE)) Fail("the refresh did not invalidate the list");
    Paint();
  }

  int RowCount() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

 private:
  void Paint() {
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    if (GetUpdateRect(list_, nullptr, FALSE)) Fail("the list was not painted");
  }

  vcl::TApplication application_{vcl::win32::WidgetSet()};
  TForm1* form_ = nullptr;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
};

// `count` records, and the same with the CPU time of one process in 64
// moved on (the second row among them).
struct SnapshotPair {
  explicit SnapshotPair(int count)
      : first(proclist::bench::RealisticRecords(static_cast<std::size_t>(count))),
        second(Busier(count)) {}

  static std::vector<testing_support::FixtureRecord> Busier(int count) {
    std::vector<testing_support::FixtureRecord> records =
        proclist::bench::RealisticRecords(static_cast<std::size_t>(count));
    for (std::size_t i = 1; i < records.size(); i += 64) records[i].userTime += 10'000'000;
    return records;
  }

  SyntheticSnapshot first;
  SyntheticSnapshot second;
};

SnapshotPair& SnapshotsOf(int count) {
  static std::map<int, std::unique_ptr<SnapshotPair>> snapshots;
  std::unique_ptr<SnapshotPair>& pair = snapshots[count];
  if (!pair) pair = std::make_unique<SnapshotPair>(count);
  return *pair;
}

enum class Side { kView, kNoView };

// Serves a side the table of `count` records that it does not show now.
void ServeNext(Side side, int count) {
  static std::map<Side, const SyntheticSnapshot*> shown;
  const SnapshotPair& pair = SnapshotsOf(count);
  const SyntheticSnapshot*& table = shown[side];
  table = table == &pair.first ? &pair.second : &pair.first;
  proclist::bench::ServeSyntheticSnapshot(*table);
}

template <class Form>
void CheckRows(Form& form, int count, const char* side) {
  if (form.RowCount() != count) {
    std::fprintf(stderr, "bench_win32_view: %s shows %d rows instead of %d\n", side,
                 form.RowCount(), count);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const proclist::bench::TimingOptions options = proclist::bench::ParseTimingOptions(argc, argv);
  try {
    constexpr int kCounts[] = {10'000, 100'000};
    for (const int count : kCounts) SnapshotsOf(count);
    // The window's first refresh (at show) is served a table of the smaller
    // size.
    ServeNext(Side::kView, kCounts[0]);
    Win32Form view;
    HeadlessForm noView;

    std::vector<proclist::bench::TimedCase> cases;
    for (const int count : kCounts) {
      const std::string records = "/records:" + std::to_string(count) + "/real_time";
      cases.push_back({"BM_Refresh_Win32View" + records, [] {},
                       [&view, count] {
                         ServeNext(Side::kView, count);
                         view.Refresh();
                       }});
      cases.push_back({"BM_Refresh_NoView" + records, [] {},
                       [&noView, count] {
                         ServeNext(Side::kNoView, count);
                         noView.Refresh();
                       }});
    }
    const std::vector<proclist::bench::CaseTimes> results =
        proclist::bench::RunInterleaved(cases, options);

    // Both sides ended on full lists of each size's last repetition; check
    // one of each size once more.
    for (const int count : kCounts) {
      ServeNext(Side::kView, count);
      view.Refresh();
      ServeNext(Side::kNoView, count);
      noView.Refresh();
      CheckRows(view, count, "the Win32 view");
      CheckRows(noView, count, "the form with no view");
    }

    proclist::bench::PrintTable(results);
    if (!options.outPath.empty()) {
      proclist::bench::WriteJson(options.outPath, results,
                                 {{"executable", "bench_win32_view.exe"},
                                  {"repetitions", std::to_string(options.repetitions)}});
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_win32_view: %s\n", error.what());
    return 1;
  }
  return 0;
}
