// Stand-ins for the platform's modules and for the native process query, so
// the binding, the snapshot and both windows can be tested with any table
// and any failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "native_query.h"
#include "support/record_builder.h"

namespace testing_support {

// A module loader over a table of pretend libraries. Counts its calls.
class FakeModuleLoader : public proclist::ModuleLoader {
 public:
  struct Library {
    bool loaded = false;   // found by FindLoadedModule
    bool loadable = true;  // found by LoadModule when not loaded
    std::map<std::string, void*> exports;
  };

  Module FindLoadedModule(std::string_view library) override;
  Module LoadModule(std::string_view library) override;
  void* FindFunction(Module module, std::string_view function) override;

  std::map<std::string, Library, std::less<>> libraries;
  int findLoadedCalls = 0;
  int loadCalls = 0;
  int findFunctionCalls = 0;
};

// A scriptable NtQuerySystemInformation. The size query reports the length
// of the current snapshot; the fill call writes it at the caller's buffer
// (name addresses resolved against that buffer), unless a scripted status
// comes first. It is a plain function bound by name, so what it serves
// lives in one process-wide instance.
class FakeNativeQuery {
 public:
  static FakeNativeQuery& Instance();
  static proclist::NtStatus PROCLIST_NTAPI Function(std::uint32_t informationClass, void* buffer,
                                                    std::uint32_t bufferLength,
                                                    std::uint32_t* returnLength);

  // Back to an empty script: a snapshot of one unnamed record.
  void Reset();

  // The records the fill call writes, in this build's own layout.
  testing_support::SnapshotBuilder snapshot{proclist::kNativeRecordLayout};
  // The tables that follow, one per successful fill: each becomes the
  // current snapshot once the one before has been delivered.
  std::deque<std::vector<FixtureRecord>> laterSnapshots;
  // Statuses the next fill calls return instead of filling, in order.
  std::deque<proclist::NtStatus> fillStatuses;
  // When set, every call (size query and fill) answers this.
  std::optional<proclist::NtStatus> failure;
  // When set, the size query reports this length instead of the snapshot's.
  std::function<std::uint32_t(std::uint32_t)> reportedLength;
  // What the platform tells of a failure (the unit tests' platform answers
  // PlatformQueryFailureDetail() with it).
  std::u16string failureDetail;

  int sizeQueries = 0;
  int fillCalls = 0;
  int filled = 0;  // fill calls that delivered a snapshot
  std::vector<std::uint32_t> fillLengths;
};

// The snapshot of `records`, in this build's own layout.
SnapshotBuilder BuildSnapshot(const std::vector<FixtureRecord>& records);

// A loader whose "ntdll.dll" is loaded and exports the fake query: what the
// unit tests' PlatformModuleLoader() returns.
FakeModuleLoader& FakePlatformLoader();

}  // namespace testing_support
