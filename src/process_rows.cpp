#include "process_rows.h"

#include "row_texts.h"

namespace proclist {

void AddProcessRows(const ProcessRecords& records, std::u16string_view thousandSeparator,
                    vcl::TListItems& items) {
  // Every text is formed straight into the row's own strings: a row reused
  // from the last refresh usually gets texts of the same lengths, and then
  // nothing is allocated or copied twice.
  for (const ProcessRecord& record : records) {
    vcl::TListItem& item = items.Add();
    record.CopyName(item.Caption);
    if (item.Caption.empty()) FormatNameCell(item.Caption, item.Caption);
    FormatPidCell(record.processId, item.SubItems.AddForOverwrite());
    FormatMemoryCell(record.workingSetSize, thousandSeparator, item.SubItems.AddForOverwrite());
    FormatThreadsCell(record.threadCount, item.SubItems.AddForOverwrite());
    FormatCpuTimeCell(record.userTime, record.kernelTime, item.SubItems.AddForOverwrite());
  }
}

}  // namespace proclist
