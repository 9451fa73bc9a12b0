// The binding's loader on Windows. A module already in the process is used
// as it is; one that is absent is loaded from the system directory only,
// never by the default search order, which looks in the program's own
// folder first and would pick up a planted "ntdll.dll".
#include <windows.h>

#include <string>
#include <string_view>

#include "native_query.h"
#include "platform_hooks.h"
#include "wide_ascii.h"

namespace proclist {
namespace {

// Library names are ASCII: a byte outside ASCII cannot name a system
// library and becomes U+FFFD (AsciiToUtf16), which no module carries in its
// name.
class WindowsModuleLoader final : public ModuleLoader {
 public:
  Module FindLoadedModule(std::string_view library) override {
    return GetModuleHandleW(AsciiToWide(library).c_str());
  }

  Module LoadModule(std::string_view library) override {
    return LoadLibraryExW(AsciiToWide(library).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }

  void* FindFunction(Module module, std::string_view function) override {
    // GetProcAddress wants a NUL-terminated name; an embedded NUL would
    // silently look up a shorter name, so such a name finds nothing.
    if (module == nullptr || function.find('\0') != std::string_view::npos) return nullptr;
    const std::string name(function);
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name.c_str()));
  }
};

}  // namespace

ModuleLoader& PlatformModuleLoader() {
  static WindowsModuleLoader loader;
  return loader;
}

// ntdll's query reports its status and nothing else.
std::u16string PlatformQueryFailureDetail() {
  return {};
}

}  // namespace proclist
