#include "Unit1.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "native_query.h"
#include "process_records.h"
#include "process_rows.h"
#include "row_texts.h"

TForm1* Form1 = nullptr;

namespace {

using proclist::NtStatus;

// The process table can grow between the size query and the fill call; the
// fill then reports a length mismatch and the snapshot is taken again, a few
// times at most.
constexpr int kSnapshotAttempts = 4;

// One snapshot of the process table: a buffer of exactly the length the
// size query reported, filled by the query.
struct Snapshot {
  std::unique_ptr<std::byte[]> buffer;
  std::uint32_t length = 0;
};

Snapshot TakeSnapshot() {
  NtStatus status = proclist::kStatusSuccess;
  for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
    Snapshot snapshot;
    // The size query's own status is always a mismatch; only the length counts.
    proclist::NtQuerySystemInformation(proclist::kSystemProcessInformation, nullptr, 0,
                                       &snapshot.length);
    if (snapshot.length > 0) {
      snapshot.buffer = std::make_unique_for_overwrite<std::byte[]>(snapshot.length);
    }
    status = proclist::NtQuerySystemInformation(proclist::kSystemProcessInformation,
                                                snapshot.buffer.get(), snapshot.length, nullptr);
    if (status == proclist::kStatusSuccess) return snapshot;
    if (status != proclist::kStatusInfoLengthMismatch) break;
  }
  throw proclist::ESnapshotError(status);
}

// Closes a list's update bracket on every way out of the refresh, so an
// error never leaves the list frozen.
class UpdateBracket {
 public:
  explicit UpdateBracket(vcl::TListItems& items) : items_(&items) { items_->BeginUpdate(); }
  ~UpdateBracket() { Close(); }
  UpdateBracket(const UpdateBracket&) = delete;
  UpdateBracket& operator=(const UpdateBracket&) = delete;
  void Close() {
    if (items_ != nullptr) std::exchange(items_, nullptr)->EndUpdate();
  }

 private:
  vcl::TListItems* items_;
};

}  // namespace

void TForm1::Publish(vcl::TPublishedNames& names) {
  names.Field("ListView1", ListView1);
  names.Field("Panel1", Panel1);
  names.Field("Button1", Button1);
  names.Field("Label1", Label1);
  names.Method("FormShow", [this](vcl::TComponent* sender) { FormShow(sender); });
  names.Method("Button1Click", [this](vcl::TComponent* sender) { Button1Click(sender); });
}

void TForm1::FormShow(vcl::TComponent* /*Sender*/) {
  RefreshProcessList();
}

void TForm1::Button1Click(vcl::TComponent* /*Sender*/) {
  RefreshProcessList();
}

void TForm1::RefreshProcessList() {
  vcl::TListItems& items = ListView1->Items();
  UpdateBracket bracket(items);
  items.Clear();

  const Snapshot snapshot = TakeSnapshot();
  proclist::AddProcessRows(
      proclist::ProcessRecords(std::span(snapshot.buffer.get(), snapshot.length)),
      vcl::FormatSettings().ThousandSeparator, items);
  bracket.Close();

  std::array<char16_t, proclist::kProcessCountTextCapacity> countText;
  Label1->SetCaption(proclist::FormatProcessCount(items.Count(), countText));
}
