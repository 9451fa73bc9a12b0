#include "process_rows.h"

#include "row_texts.h"

namespace proclist {

void AddProcessRows(const ProcessRecords& records, std::u16string_view thousandSeparator,
                    vcl::TListItems& items) {
  // Every text is formed straight into the row's one string: a row reused
  // from the last refresh usually gets texts of the same lengths, and then
  // nothing is allocated or copied twice.
  for (const ProcessRecord& record : records) {
    vcl::TListItem& item = items.Add();
    item.SetCaptionWith([&record](std::u16string& out) { AppendNameCell(record.nameBytes, out); });
    item.SubItems.AddWith([&record](std::u16string& out) { AppendPidCell(record.processId, out); });
    item.SubItems.AddWith([&](std::u16string& out) {
      AppendMemoryCell(record.workingSetSize, thousandSeparator, out);
    });
    item.SubItems.AddWith(
        [&record](std::u16string& out) { AppendThreadsCell(record.threadCount, out); });
    item.SubItems.AddWith([&record](std::u16string& out) {
      AppendCpuTimeCell(record.userTime, record.kernelTime, out);
    });
  }
}

}  // namespace proclist
