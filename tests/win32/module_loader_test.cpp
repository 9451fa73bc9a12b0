// The platform's module loader: modules already in the process come as they
// are, absent ones only from the system directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "binding_errors.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "utf.h"
#include "vcl/win32/wide_text.h"

namespace {

using proclist::PlatformModuleLoader;

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

std::wstring SystemDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetSystemDirectoryW(path, MAX_PATH);
  return path;
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

TEST(ModuleLoaderTest, FindsTheLoadedModuleItself) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  ASSERT_NE(ntdll, nullptr);
  EXPECT_EQ(PlatformModuleLoader().FindLoadedModule("ntdll.dll"), ntdll);
  EXPECT_EQ(PlatformModuleLoader().FindLoadedModule("NTDLL.DLL"), ntdll);
  EXPECT_EQ(PlatformModuleLoader().FindLoadedModule("proclist_absent_library.dll"), nullptr);
  // Not an ASCII name: no module is called that.
  EXPECT_EQ(PlatformModuleLoader().FindLoadedModule("ntdll\xC3\xA9.dll"), nullptr);
}

TEST(ModuleLoaderTest, LoadsAnAbsentSystemLibraryFromTheSystemDirectory) {
  // A system library this test program does not import.
  ASSERT_EQ(GetModuleHandleW(L"cabinet.dll"), nullptr);
  auto* module = static_cast<HMODULE>(PlatformModuleLoader().LoadModule("cabinet.dll"));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(L"cabinet.dll"), module);
  EXPECT_TRUE(StartsWithIgnoringCase(ModulePath(module), SystemDirectory() + L"\\"))
      << proclist::Utf16ToUtf8(vcl::win32::FromWide(ModulePath(module)));
}

TEST(ModuleLoaderTest, NeverLoadsALibraryFromTheProgramsFolder) {
  // The default search finds it next to the program ...
  HMODULE planted = LoadLibraryW(L"" PROCLIST_PLANTED_LIBRARY);
  ASSERT_NE(planted, nullptr) << "the planted library is missing next to the test program";
  ASSERT_NE(GetProcAddress(planted, "ProclistPlantedFunction"), nullptr);
  FreeLibrary(planted);
  ASSERT_EQ(GetModuleHandleW(L"" PROCLIST_PLANTED_LIBRARY), nullptr);
  // ... the loader does not look there, and a binding to it says so.
  EXPECT_EQ(PlatformModuleLoader().LoadModule(PROCLIST_PLANTED_LIBRARY), nullptr);
  proclist::NativeFunctionBinding binding(PlatformModuleLoader(), PROCLIST_PLANTED_LIBRARY,
                                          "ProclistPlantedFunction");
  try {
    binding.Address();
    ADD_FAILURE() << "the planted library was bound";
  } catch (const proclist::EJwaLoadLibraryError& error) {
    EXPECT_EQ(proclist::Utf16ToUtf8(error.Message()),
              std::string("Library not found: ") + PROCLIST_PLANTED_LIBRARY);
  }
  EXPECT_EQ(GetModuleHandleW(L"" PROCLIST_PLANTED_LIBRARY), nullptr);
}

TEST(ModuleLoaderTest, FindsFunctionsByTheirWholeName) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  ASSERT_NE(ntdll, nullptr);
  proclist::ModuleLoader& loader = PlatformModuleLoader();
  EXPECT_EQ(loader.FindFunction(ntdll, "NtQuerySystemInformation"),
            reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
  EXPECT_NE(loader.FindFunction(ntdll, "NtQuerySystemInformation"), nullptr);
  EXPECT_EQ(loader.FindFunction(ntdll, "NtQuerySystemInformationX"), nullptr);
  // A name with a NUL inside is not cut short at it.
  using namespace std::string_view_literals;
  EXPECT_EQ(loader.FindFunction(ntdll, "NtQuerySystemInformation\0X"sv), nullptr);
  EXPECT_EQ(loader.FindFunction(nullptr, "NtQuerySystemInformation"), nullptr);
}

}  // namespace
