// A stand-in for the native process-table query, so the window's tests see
// snapshots of their own instead of the machine's processes.
//
// The query is a plain function bound by name through a ModuleLoader, so
// what it serves lives in one process-wide table: each fill call takes the
// next snapshot queued, and the last one stays served once the queue is
// down to it.
#pragma once

#include <cstdint>
#include <vector>

#include "native_query.h"
#include "support/record_builder.h"

namespace proclist::testing {

using Snapshot = std::vector<fixture::FixtureRecord>;

// Binds the program's query to the stand-in, serving `snapshots` in turn.
void ServeSnapshots(std::vector<Snapshot> snapshots);
// Binds the program's query again, the next time it is used, to a library
// that is not there, or to one without the function, or to the stand-in
// answering every call with `status`.
void MakeLibraryMissing();
void MakeFunctionMissing();
void FailQueriesWith(NtStatus status);
// Puts back the library, the function and a working query for whatever the
// program is bound to now, without binding it again: only a refresh that
// looks the query up anew (because its binding failed) or that calls the
// bound query again sees the change.
void RepairProcessTable();

// How many fill calls have succeeded since the last Serve/Make call.
int FilledSnapshots();
// How many times the binding has looked for the library since the last
// Serve/Make call.
int LibraryLookups();

}  // namespace proclist::testing
