#include "support/fake_process_table.h"

#include <string>
#include <utility>

namespace testing_support {
namespace {

// The loader whose "ntdll.dll" exports the fake query.
FakeModuleLoader& WorkingLoader() {
  return FakePlatformLoader();
}

// The binding keeps its loader for the rest of the process, so this lives as
// long; what it holds can change while it is bound.
FakeModuleLoader& BrokenLoader() {
  static FakeModuleLoader loader;
  return loader;
}

// The tables last served: a binding made to fail and then repaired serves
// them again from the first.
std::vector<Snapshot>& Served() {
  static std::vector<Snapshot> snapshots;
  return snapshots;
}

void Reset() {
  FakeNativeQuery& query = FakeNativeQuery::Instance();
  query.Reset();
  const std::vector<Snapshot>& served = Served();
  if (!served.empty()) {
    query.snapshot = BuildSnapshot(served.front());
    query.laterSnapshots.assign(served.begin() + 1, served.end());
  }
  WorkingLoader().findLoadedCalls = 0;
  BrokenLoader().findLoadedCalls = 0;
}

void BreakLoader(bool hasLibrary) {
  Reset();
  BrokenLoader().libraries.clear();
  if (hasLibrary) BrokenLoader().libraries[std::string(proclist::kNtdllName)].loaded = true;
  proclist::RebindNtQuerySystemInformationForTesting(BrokenLoader());
}

}  // namespace

void ServeSnapshots(std::vector<Snapshot> snapshots) {
  Served() = std::move(snapshots);
  Reset();
  proclist::RebindNtQuerySystemInformationForTesting(WorkingLoader());
}

void MakeLibraryMissing() {
  BreakLoader(false);
}

void MakeFunctionMissing() {
  BreakLoader(true);
}

void FailQueriesWith(proclist::NtStatus status) {
  Reset();
  FakeNativeQuery::Instance().failure = status;
  proclist::RebindNtQuerySystemInformationForTesting(WorkingLoader());
}

void RepairProcessTable() {
  BrokenLoader().libraries = WorkingLoader().libraries;
  FakeNativeQuery::Instance().failure.reset();
}

int FilledSnapshots() {
  return FakeNativeQuery::Instance().filled;
}

int LibraryLookups() {
  return WorkingLoader().findLoadedCalls + BrokenLoader().findLoadedCalls;
}

}  // namespace testing_support
