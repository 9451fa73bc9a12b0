// The process tables a window's tests serve: the fake query behind the
// program's real binding, and the binding made to fail, so a whole window
// can be driven through snapshots of the test's own.
#pragma once

#include <vector>

#include "native_query.h"
#include "support/fake_native_query.h"

namespace testing_support {

using Snapshot = std::vector<FixtureRecord>;

// Binds the program's query to the fake, serving `snapshots` in turn (one
// per successful fill; the last one stays), its script and counters reset.
void ServeSnapshots(std::vector<Snapshot> snapshots);
// Binds the program's query again, the next time it is used, to a library
// that is not there, or to one without the function, or to the fake
// answering every call with `status`.
void MakeLibraryMissing();
void MakeFunctionMissing();
void FailQueriesWith(proclist::NtStatus status);
// Puts back the library, the function and a working query for whatever the
// program is bound to now, without binding it again: only a refresh that
// looks the query up anew (because its binding failed) or that calls the
// bound query again sees the change.
void RepairProcessTable();

// How many fill calls have delivered a snapshot since the last Serve/Make call.
int FilledSnapshots();
// How many times the binding has looked for the library since the last
// Serve/Make call.
int LibraryLookups();

}  // namespace testing_support
