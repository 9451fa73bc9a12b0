// The Linux module loader: ntdll is built in and exports the /proc stand-in;
// nothing else is found or loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "native_query.h"
#include "platform/linux/proc_native_query.h"
#include "platform_hooks.h"

namespace proclist {
namespace {

// Module names match in any case, and loading gives the same handle as finding.
TEST(ModuleLoaderTest, NtdllIsBuiltInAndExportsTheStandIn) {
  ModuleLoader& loader = PlatformModuleLoader();
  for (const std::string_view name : {"ntdll.dll", "NTDLL.DLL", "NtDll.Dll"}) {
    SCOPED_TRACE(name);
    const ModuleLoader::Module module = loader.FindLoadedModule(name);
    // Stops the test here, as the checks below use the handle.
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(loader.LoadModule(name), module);
    EXPECT_EQ(loader.FindFunction(module, "NtQuerySystemInformation"),
              reinterpret_cast<void*>(&ProcNtQuerySystemInformation));
  }
}

TEST(ModuleLoaderTest, FindsAndLoadsNothingElse) {
  ModuleLoader& loader = PlatformModuleLoader();
  // Near misses of the one accepted name, then a real system library, which would be found if the
  // loader passed names on to the system.
  for (const std::string_view name : {"kernel32.dll", "ntdll", "ntdll.dll ", "ntdll.dll.so",
                                      "libc.so.6", "/lib/x86_64-linux-gnu/libc.so.6", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(loader.FindLoadedModule(name), nullptr);
    EXPECT_EQ(loader.LoadModule(name), nullptr);
  }
  const ModuleLoader::Module ntdll = loader.FindLoadedModule("ntdll.dll");
  // Unlike module names, function names must match exactly, case included.
  for (const std::string_view function : {"NtQueryInformationProcess", "ntquerysysteminformation",
                                          "NtQuerySystemInformationEx", ""}) {
    SCOPED_TRACE(function);
    EXPECT_EQ(loader.FindFunction(ntdll, function), nullptr);
  }
  // A failed module lookup can be passed straight on: a null module has no functions.
  EXPECT_EQ(loader.FindFunction(nullptr, "NtQuerySystemInformation"), nullptr);
}

// The program's own binding reaches the stand-in through this loader.
TEST(ModuleLoaderTest, TheProcessWideBindingCallsTheStandIn) {
  std::uint32_t needed = 0;
  // A null buffer of length 0 asks only for the size, so the mismatch status is the expected
  // answer.
  EXPECT_EQ(NtQuerySystemInformation(kSystemProcessInformation, nullptr, 0, &needed),
            kStatusInfoLengthMismatch);
  // The idle record alone takes 256 bytes, so more means that at least one process was listed.
  EXPECT_GT(needed, 256u);
  EXPECT_EQ(NtQuerySystemInformationBinding().Address(),
            reinterpret_cast<void*>(&ProcNtQuerySystemInformation));
}

}  // namespace
}  // namespace proclist
