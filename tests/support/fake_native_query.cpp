/*
 * Plays the native query from a script and hands its address out through a pretend module loader.
 * A caller first asks for the length with no buffer, then fills a buffer of its own; both calls
 * read and change the one shared instance, so a test must reset it to start from a known state.
 * Scripted failures are checked before any snapshot is written.
 */
#include "support/fake_native_query.h"

namespace testing_support {

using proclist::NtStatus;

// The handle is the address of the map entry, so it stays valid until that entry is erased.
proclist::ModuleLoader::Module FakeModuleLoader::FindLoadedModule(std::string_view library) {
  ++findLoadedCalls;
  const auto it = libraries.find(library);
  return it != libraries.end() && it->second.loaded ? &it->second : nullptr;
}

proclist::ModuleLoader::Module FakeModuleLoader::LoadModule(std::string_view library) {
  ++loadCalls;
  const auto it = libraries.find(library);
  if (it == libraries.end() || !it->second.loadable) return nullptr;
  // From now on FindLoadedModule finds this library as well.
  it->second.loaded = true;
  return &it->second;
}

// The module must be a non-null handle from one of the two lookups above, because it is cast back
// and dereferenced unchecked.
void* FakeModuleLoader::FindFunction(Module module, std::string_view function) {
  ++findFunctionCalls;
  const auto& exports = static_cast<Library*>(module)->exports;
  const auto it = exports.find(std::string(function));
  return it != exports.end() ? it->second : nullptr;
}

FakeNativeQuery& FakeNativeQuery::Instance() {
  static FakeNativeQuery query;
  return query;
}

void FakeNativeQuery::Reset() {
  *this = FakeNativeQuery();
  // The fresh builder has no records, so the one unnamed record is added here.
  snapshot.Add({.nullName = true});
}

NtStatus PROCLIST_NTAPI FakeNativeQuery::Function(std::uint32_t informationClass, void* buffer,
                                                  std::uint32_t bufferLength,
                                                  std::uint32_t* returnLength) {
  FakeNativeQuery& self = Instance();
  if (informationClass != proclist::kSystemProcessInformation) {
    return proclist::kStatusInvalidInfoClass;
  }
  // This answers before any counter moves, so failed calls show up in neither sizeQueries nor
  // fillCalls.
  if (self.failure) return *self.failure;
  const auto length = static_cast<std::uint32_t>(self.snapshot.Length());
  if (buffer == nullptr && bufferLength == 0) {
    ++self.sizeQueries;
    std::uint32_t reported = length;
    if (self.reportedLength) reported = self.reportedLength(length);
    if (returnLength != nullptr) *returnLength = reported;
    // The size query reports a length mismatch even though it succeeded in giving the length.
    return proclist::kStatusInfoLengthMismatch;
  }
  ++self.fillCalls;
  self.fillLengths.push_back(bufferLength);
  if (!self.fillStatuses.empty()) {
    const NtStatus status = self.fillStatuses.front();
    // Each scripted status serves one fill call, which is counted but leaves the buffer and
    // returnLength untouched.
    self.fillStatuses.pop_front();
    return status;
  }
  // Set before the length check, so a caller whose buffer is too small still learns the length
  // needed.
  if (returnLength != nullptr) *returnLength = length;
  if (bufferLength < length) return proclist::kStatusInfoLengthMismatch;
  // The span covers only the snapshot's bytes, however large the buffer; the address lets name
  // pointers refer into that same buffer.
  self.snapshot.WriteTo(std::span(static_cast<std::byte*>(buffer), length),
                        reinterpret_cast<std::uintptr_t>(buffer));
  ++self.filled;
  // Only a delivered snapshot moves the script on. With A current and B, C queued, four fills
  // deliver A, B, C, C.
  if (!self.laterSnapshots.empty()) {
    self.snapshot = BuildSnapshot(self.laterSnapshots.front());
    self.laterSnapshots.pop_front();
  }
  return proclist::kStatusSuccess;
}

SnapshotBuilder BuildSnapshot(const std::vector<FixtureRecord>& records) {
  SnapshotBuilder builder(proclist::kNativeRecordLayout);
  for (const FixtureRecord& record : records) builder.Add(record);
  return builder;
}

FakeModuleLoader& FakePlatformLoader() {
  static FakeModuleLoader loader = [] {
    FakeModuleLoader result;
    auto& ntdll = result.libraries[std::string(proclist::kNtdllName)];
    ntdll.loaded = true;
    ntdll.exports[std::string(proclist::kNtQuerySystemInformationName)] =
        reinterpret_cast<void*>(&FakeNativeQuery::Function);
    return result;
  }();
  return loader;
}

}  // namespace testing_support
