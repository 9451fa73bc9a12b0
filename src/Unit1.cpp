#include "Unit1.h"

#include <array>
#include <utility>

#include "process_rows.h"
#include "process_snapshot.h"
#include "row_texts.h"

TForm1* Form1 = nullptr;

namespace {

// Closes a list's update bracket on every way out of the refresh, so an
// error never leaves the list frozen.
class UpdateBracket {
 public:
  explicit UpdateBracket(vcl::TListItems& items) : items_(&items) { items_->BeginUpdate(); }
  ~UpdateBracket() { items_->EndUpdate(); }
  UpdateBracket(const UpdateBracket&) = delete;
  UpdateBracket& operator=(const UpdateBracket&) = delete;

 private:
  vcl::TListItems* items_;
};

// The label counts the rows the list shows, however the refresh ended.
void ShowRowCount(vcl::TLabel& label, const vcl::TListItems& items) {
  std::array<char16_t, proclist::kProcessCountTextCapacity> countText;
  label.SetCaption(proclist::FormatProcessCount(items.Count(), countText));
}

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
  try {
    const UpdateBracket bracket(items);
    items.Clear();
    const proclist::ProcessSnapshot snapshot = proclist::TakeProcessSnapshot();
    proclist::AddProcessRows(snapshot.Records(), vcl::FormatSettings().ThousandSeparator, items);
  } catch (...) {
    // The error goes on to the application's report. The bracket is closed
    // by now, and the label must not show a count the list no longer has.
    ShowRowCount(*Label1, items);
    throw;
  }
  ShowRowCount(*Label1, items);
}
