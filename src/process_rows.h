// Filling the list's rows from a snapshot's records: the refresh's inner
// loop, on its own so that it can be exercised and measured over either
// record layout.
#pragma once

#include <string_view>

#include "process_records.h"
#include "vcl/comctrls.h"

namespace proclist {

// Appends one row per record to `items`: the name cell as the caption, then
// the PID, memory, threads and CPU time cells, in column order.
void AddProcessRows(const ProcessRecords& records, std::u16string_view thousandSeparator,
                    vcl::TListItems& items);

}  // namespace proclist
