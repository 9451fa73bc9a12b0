/*
 * Checks that NativeFunctionBinding looks up its library and function on first use, remembers only
 * a successful result and reports each failure with its own exception type. A FakeModuleLoader
 * stands in for the system and counts the calls, so the tests can tell a remembered address from a
 * repeated lookup.
 */
#include "native_query.h"

#include <gtest/gtest.h>

#include "binding_errors.h"
#include "support/fake_native_query.h"
#include "utf.h"

namespace {

using testing_support::FakeModuleLoader;

int MarkerFunction() {
  return 42;
}
// Serves only as a recognisable non-null address; the tests compare it and do not call through it.
void* const kMarker = reinterpret_cast<void*>(&MarkerFunction);

std::string MessageOf(const vcl::Exception& error) {
  return proclist::Utf16ToUtf8(error.Message());
}

TEST(NativeFunctionBinding, UsesTheLoadedModuleAndKeepsTheAddress) {
  FakeModuleLoader loader;
  auto& ntdll = loader.libraries["ntdll.dll"];
  ntdll.loaded = true;
  ntdll.exports["NtQuerySystemInformation"] = kMarker;
  proclist::NativeFunctionBinding binding(loader, "ntdll.dll", "NtQuerySystemInformation");

  // Bound on first use, not when made.
  EXPECT_EQ(loader.findLoadedCalls, 0);
  EXPECT_EQ(binding.Address(), kMarker);
  // The second use must return the remembered address, so the counts below stay at one.
  EXPECT_EQ(binding.Address(), kMarker);
  EXPECT_EQ(loader.findLoadedCalls, 1);
  EXPECT_EQ(loader.loadCalls, 0);
  EXPECT_EQ(loader.findFunctionCalls, 1);
}

TEST(NativeFunctionBinding, LoadsTheLibraryOnlyWhenAbsent) {
  FakeModuleLoader loader;
  auto& ntdll = loader.libraries["ntdll.dll"];
  // Known to the loader but not yet loaded, so the search fails and a load has to follow.
  ntdll.loaded = false;
  ntdll.exports["NtQuerySystemInformation"] = kMarker;
  proclist::NativeFunctionBinding binding(loader, "ntdll.dll", "NtQuerySystemInformation");

  EXPECT_EQ(binding.Address(), kMarker);
  EXPECT_EQ(loader.findLoadedCalls, 1);
  EXPECT_EQ(loader.loadCalls, 1);
}

TEST(NativeFunctionBinding, MissingLibraryIsReportedAndTriedAgain) {
  FakeModuleLoader loader;
  proclist::NativeFunctionBinding binding(loader, "ntdll.dll", "NtQuerySystemInformation");

  try {
    binding.Address();
    // Ends the test here, so a missing exception cannot go unnoticed.
    FAIL() << "no error";
  } catch (const proclist::EJwaLoadLibraryError& error) {
    EXPECT_EQ(MessageOf(error), "Library not found: ntdll.dll");
  }
  // Nothing is remembered: once the library can be had, the next use binds.
  auto& ntdll = loader.libraries["ntdll.dll"];
  ntdll.exports["NtQuerySystemInformation"] = kMarker;
  EXPECT_EQ(binding.Address(), kMarker);
  // One failed load and one successful one.
  EXPECT_EQ(loader.loadCalls, 2);
}

TEST(NativeFunctionBinding, MissingFunctionIsReportedAndTriedAgain) {
  FakeModuleLoader loader;
  // Indexing creates the entry, so the library is found but exports nothing.
  loader.libraries["ntdll.dll"].loaded = true;
  proclist::NativeFunctionBinding binding(loader, "ntdll.dll", "NtQuerySystemInformation");

  try {
    binding.Address();
    FAIL() << "no error";
  } catch (const proclist::EJwaGetProcAddressError& error) {
    EXPECT_EQ(MessageOf(error), "Function not found: ntdll.dll.NtQuerySystemInformation");
    EXPECT_STREQ(error.what(), "Function not found: ntdll.dll.NtQuerySystemInformation");
  }
  loader.libraries["ntdll.dll"].exports["NtQuerySystemInformation"] = kMarker;
  EXPECT_EQ(binding.Address(), kMarker);
  EXPECT_EQ(loader.findFunctionCalls, 2);
}

}  // namespace
