// The Linux module loader: Linux has no ntdll, so the loader carries it built
// in, exporting the /proc stand-in of NtQuerySystemInformation. It loads
// nothing from outside the program: no name ever reaches dlopen.
//
// Module names match ignoring ASCII case, as Windows matches DLL names
// ("NTDLL.DLL" finds ntdll); function names match exactly, as
// GetProcAddress does.
#include <string_view>

#include "ascii.h"
#include "native_query.h"
#include "platform/linux/proc_native_query.h"
#include "platform_hooks.h"

namespace proclist {
namespace {

// The built-in module; its address is the module handle.
struct BuiltInModule {
  std::string_view name;
  std::string_view functionName;
  NtQuerySystemInformationFunction function;
};

constexpr BuiltInModule kNtdll{kNtdllName, kNtQuerySystemInformationName,
                               &ProcNtQuerySystemInformation};

class BuiltInModuleLoader final : public ModuleLoader {
 public:
  Module FindLoadedModule(std::string_view library) override {
    if (!EqualsIgnoringAsciiCase(library, kNtdll.name)) return nullptr;
    return const_cast<BuiltInModule*>(&kNtdll);
  }

  // Built-in modules are always loaded; there is nothing else to load.
  Module LoadModule(std::string_view library) override { return FindLoadedModule(library); }

  void* FindFunction(Module module, std::string_view function) override {
    if (module != &kNtdll || function != kNtdll.functionName) return nullptr;
    return reinterpret_cast<void*>(kNtdll.function);
  }
};

}  // namespace

ModuleLoader& PlatformModuleLoader() {
  static BuiltInModuleLoader loader;
  return loader;
}

}  // namespace proclist
