// The binding of the native query against Wine's own ntdll.dll, through the
// platform's module loader: the snapshot it takes holds this very process,
// and names that cannot be bound give the exact error texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "binding_errors.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "process_records.h"
#include "process_snapshot.h"
#include "vcl/win32/wide_text.h"

namespace {

// Values copied out of one snapshot record, with the name held in its own string, so they stay
// valid after the snapshot is gone.
struct OwnRecord {
  std::u16string name;
  std::uint32_t threadCount = 0;
  std::uint64_t workingSetSize = 0;
};

// Scans the records for the current PID and returns the first match, or nullopt when there is
// none. Callers may pass a temporary snapshot, because the result keeps no reference into it.
std::optional<OwnRecord> FindOwnRecord(const proclist::ProcessSnapshot& snapshot) {
  const std::uint32_t pid = GetCurrentProcessId();
  for (const proclist::ProcessRecord& record : snapshot.Records()) {
    if (record.processId != pid) continue;
    OwnRecord own;
    record.CopyName(own.name);
    own.threadCount = record.threadCount;
    own.workingSetSize = record.workingSetSize;
    return own;
  }
  return std::nullopt;
}

// The file name of the running program, without its directory, to compare with the name in the
// snapshot record.
std::u16string OwnExecutableName() {
  // Zero-filled, so if the call below fails the path reads as an empty string.
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring_view name(path);
  // Both kinds of slash count as separators. For `C:\bin\t.exe` the last one is at index 6, so 7
  // characters go and `t.exe` stays. With no separator, npos + 1 wraps to 0 and the whole name is
  // kept.
  name.remove_prefix(name.find_last_of(L"\\/") + 1);
  return vcl::win32::FromWide(name);
}

TEST(NativeBindingTest, SnapshotHoldsThisProcessWithItsNameAndWorkingSet) {
  const proclist::ProcessSnapshot snapshot = proclist::TakeProcessSnapshot();
  ASSERT_GT(snapshot.Bytes().size(), 0u);
  const std::optional<OwnRecord> own = FindOwnRecord(snapshot);
  // Must stop the test here, since the checks below dereference the optional.
  ASSERT_TRUE(own.has_value()) << "no record with PID " << GetCurrentProcessId();
  EXPECT_EQ(own->name, OwnExecutableName());
  EXPECT_GE(own->threadCount, 1u);
  // A running process has touched at least some pages of its own.
  EXPECT_GT(own->workingSetSize, 0u);
  // The query that took it is ntdll's own.
  EXPECT_EQ(reinterpret_cast<void*>(proclist::BoundNtQuerySystemInformation()),
            reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
}

// Compares two snapshots taken around the start of one extra thread. The exact count holds only if
// no other thread of the process starts or ends between them.
TEST(NativeBindingTest, ThreadCountFollowsTheProcessThreads) {
  const std::optional<OwnRecord> before = FindOwnRecord(proclist::TakeProcessSnapshot());
  ASSERT_TRUE(before.has_value());

  // Both promises are declared before the thread that captures them by reference, and it is joined
  // before they go out of scope.
  std::promise<void> started;
  std::promise<void> release;
  std::thread extra([&] {
    started.set_value();
    release.get_future().wait();
  });
  // Once this returns the extra thread is running, and it stays blocked on `release` while the
  // snapshot is taken.
  started.get_future().wait();
  const std::optional<OwnRecord> during = FindOwnRecord(proclist::TakeProcessSnapshot());
  release.set_value();
  extra.join();

  // Checked only after the join: a failed ASSERT returns at once, and destroying a thread that is
  // still joinable would terminate the program.
  ASSERT_TRUE(during.has_value());
  EXPECT_EQ(during->threadCount, before->threadCount + 1);
}

struct BindingFailureCase {
  const char* name;
  const char* library;
  const char* function;
  const char16_t* message;

  // Test names and messages show the case by its name.
  friend void PrintTo(const BindingFailureCase& value, std::ostream* out) { *out << value.name; }
};

class NativeBindingFailureTest : public ::testing::TestWithParam<BindingFailureCase> {};

TEST_P(NativeBindingFailureTest, GivesTheExactErrorText) {
  const BindingFailureCase& failure = GetParam();
  proclist::NativeFunctionBinding binding(proclist::PlatformModuleLoader(), failure.library,
                                          failure.function);
  try {
    binding.Address();
    FAIL() << "bound " << failure.library << "." << failure.function;
  } catch (const vcl::Exception& error) {
    EXPECT_EQ(error.Message(), failure.message);
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so each
    // flag tells whether the error is of that class.
    const bool libraryMissing = dynamic_cast<const proclist::EJwaLoadLibraryError*>(&error);
    const bool functionMissing = dynamic_cast<const proclist::EJwaGetProcAddressError*>(&error);
    // Unequal flags mean exactly one of the two classes matched.
    EXPECT_NE(libraryMissing, functionMissing);
    // Ties the class to the text: a message starting with "Function" needs the GetProcAddress
    // error, and "Library not found" the other.
    EXPECT_EQ(functionMissing, std::u16string_view(failure.message).starts_with(u"Function"));
  }
  // Nothing was bound: the next use fails again.
  EXPECT_THROW(binding.Address(), vcl::Exception);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeBindingFailureTest,
    ::testing::Values(BindingFailureCase{"LibraryMissing", "proclist_absent_library.dll",
                                         "NtQuerySystemInformation",
                                         u"Library not found: proclist_absent_library.dll"},
                      BindingFailureCase{"FunctionMissing", "ntdll.dll", "NtProclistAbsentFunction",
                                         u"Function not found: ntdll.dll.NtProclistAbsentFunction"},
                      // Present in another system library, but not in the one named.
                      BindingFailureCase{"FunctionOfAnotherLibrary", "ntdll.dll", "GetProcAddress",
                                         u"Function not found: ntdll.dll.GetProcAddress"}),
    [](const ::testing::TestParamInfo<BindingFailureCase>& info) { return info.param.name; });

}  // namespace
