// The faults of a snapshot that every window is tested against: fill calls
// that fail once or for good, a table that grows between the two calls, a
// status not worth a retry, and chains that leave the buffer. Each window's
// test serves the sane table, injects the fault, clicks once (twice for a
// fault that persists) and checks what it shows against the case.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_native_query.h"

namespace testing_support {

// The sane table: the idle record, "smss.exe" and "proclist.exe".
std::vector<FixtureRecord> SaneProcesses();
// Their captions, as the list shows them.
std::vector<std::u16string> SaneNames();

struct SnapshotFault {
  const char* name;
  // Applied to the fake query after it was reset to serve SaneProcesses().
  std::function<void(FakeNativeQuery&)> inject;
  // The report of the faulty refresh ("" for none), with its full stop.
  std::u16string report;
  // The captions the list shows after it; the label counts them.
  std::vector<std::u16string> names;
  int sizeQueries;
  int fillCalls;
  // The click after it fails the same way.
  bool persists;

  friend void PrintTo(const SnapshotFault& fault, std::ostream* out) { *out << fault.name; }
};

std::vector<SnapshotFault> SnapshotFaults();

// Back to a query that answers every call with the sane table, its script
// and counters reset.
void ServeSaneProcesses(FakeNativeQuery& query);

}  // namespace testing_support
