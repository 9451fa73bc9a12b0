/*
 * Answers the program's process query from a queue of snapshots. The binding asks a FakeLoader for
 * the library and the function and receives FakeQuery, a plain function with no object of its own,
 * so everything it serves and counts sits in one static ServedTable. The setup functions reset
 * that table and bind one of two loaders: one that has everything, and one whose contents can
 * change while bound. The state outlives a test, so each test has to set it up again before the
 * form queries.
 */
#include "fake_process_table.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace proclist::testing {
namespace {

struct ServedTable {
  std::vector<Snapshot> snapshots;
  // Index of the snapshot to serve. It stays valid for a non-empty queue, because it advances only
  // when another snapshot follows and goes back to 0 when a new queue is set.
  std::size_t next = 0;
  NtStatus failure = kStatusSuccess;
  int filled = 0;
  int libraryLookups = 0;
};

ServedTable& Served() {
  static ServedTable table;
  return table;
}

fixture::SnapshotBuilder CurrentSnapshot() {
  ServedTable& table = Served();
  fixture::SnapshotBuilder builder(kNativeRecordLayout);
  if (!table.snapshots.empty()) {
    for (const fixture::FixtureRecord& record : table.snapshots[table.next]) builder.Add(record);
  }
  return builder;
}

NtStatus PROCLIST_NTAPI FakeQuery(std::uint32_t informationClass, void* buffer,
                                  std::uint32_t bufferLength, std::uint32_t* returnLength) {
  ServedTable& table = Served();
  if (informationClass != kSystemProcessInformation) return 0xC0000003;  // invalid info class
  // A set failure is returned before any length is worked out, so it leaves returnLength, the fill
  // count and the queue untouched.
  if (table.failure != kStatusSuccess) return table.failure;
  const fixture::SnapshotBuilder snapshot = CurrentSnapshot();
  const auto needed = static_cast<std::uint32_t>(snapshot.Length());
  // Written before the buffer is judged, so a caller whose buffer is too small learns the size to
  // retry with. That refused call neither counts nor advances the queue, so the retry gets the
  // same snapshot.
  if (returnLength != nullptr) *returnLength = needed;
  if (bufferLength < needed || (needed > 0 && buffer == nullptr)) {
    return kStatusInfoLengthMismatch;
  }
  snapshot.WriteTo(std::span(static_cast<std::byte*>(buffer), needed),
                   reinterpret_cast<std::uintptr_t>(buffer));
  ++table.filled;
  // With two snapshots the index goes from 0 to 1 on the first fill and then stays at 1.
  if (table.next + 1 < table.snapshots.size()) ++table.next;
  return kStatusSuccess;
}

class FakeLoader final : public ModuleLoader {
 public:
  FakeLoader(bool hasLibrary, bool hasFunction)
      : hasLibrary_(hasLibrary), hasFunction_(hasFunction) {}

  void SetContents(bool hasLibrary, bool hasFunction) {
    hasLibrary_ = hasLibrary;
    hasFunction_ = hasFunction;
  }

  // The binding asks for the loaded module first on every attempt.
  Module FindLoadedModule(std::string_view library) override {
    // Counted here and not in LoadModule, so an attempt that goes on to load the library still
    // counts as one.
    ++Served().libraryLookups;
    return Find(library);
  }
  Module LoadModule(std::string_view library) override { return Find(library); }
  void* FindFunction(Module module, std::string_view function) override {
    if (module != this || !hasFunction_ || function != kNtQuerySystemInformationName) {
      return nullptr;
    }
    return reinterpret_cast<void*>(&FakeQuery);
  }

 private:
  Module Find(std::string_view library) {
    // The loader's own address serves as the module handle, which FindFunction compares with this;
    // null means not found.
    return hasLibrary_ && library == kNtdllName ? this : nullptr;
  }
  bool hasLibrary_;
  bool hasFunction_;
};

// The binding keeps its loader for the rest of the process.
FakeLoader& WorkingLoader() {
  static FakeLoader loader(true, true);
  return loader;
}

// Leaves the queued snapshots in place but restarts them from the first, so a repaired table
// serves the earlier queue again.
void Reset(NtStatus failure) {
  ServedTable& table = Served();
  table.next = 0;
  table.failure = failure;
  table.filled = 0;
  table.libraryLookups = 0;
}

// The loader of the failing bindings; what it holds can change while it is
// bound.
FakeLoader& BrokenLoader() {
  static FakeLoader loader(false, false);
  return loader;
}

}  // namespace

void ServeSnapshots(std::vector<Snapshot> snapshots) {
  Reset(kStatusSuccess);
  Served().snapshots = std::move(snapshots);
  RebindNtQuerySystemInformationForTesting(WorkingLoader());
}

void MakeLibraryMissing() {
  Reset(kStatusSuccess);
  BrokenLoader().SetContents(false, false);
  RebindNtQuerySystemInformationForTesting(BrokenLoader());
}

void MakeFunctionMissing() {
  Reset(kStatusSuccess);
  BrokenLoader().SetContents(true, false);
  RebindNtQuerySystemInformationForTesting(BrokenLoader());
}

void FailQueriesWith(NtStatus status) {
  Reset(status);
  RebindNtQuerySystemInformationForTesting(WorkingLoader());
}

void RepairProcessTable() {
  BrokenLoader().SetContents(true, true);
  Served().failure = kStatusSuccess;
}

int FilledSnapshots() {
  return Served().filled;
}

int LibraryLookups() {
  return Served().libraryLookups;
}

}  // namespace proclist::testing
