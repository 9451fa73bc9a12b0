// A module loader whose one module, "ntdll.dll", is loaded already and
// exports one NtQuerySystemInformation: the function it is given. For tests
// and benchmarks that put a query of their own behind the real binding.
#pragma once

#include <string_view>

#include "native_query.h"

namespace testing_support {

class SingleQueryLoader final : public proclist::ModuleLoader {
 public:
  explicit SingleQueryLoader(proclist::NtQuerySystemInformationFunction query) : query_(query) {}

  Module FindLoadedModule(std::string_view library) override {
    return library == proclist::kNtdllName ? this : nullptr;
  }
  Module LoadModule(std::string_view library) override { return FindLoadedModule(library); }
  void* FindFunction(Module module, std::string_view function) override {
    if (module != this || function != proclist::kNtQuerySystemInformationName) return nullptr;
    return reinterpret_cast<void*>(query_);
  }

 private:
  proclist::NtQuerySystemInformationFunction query_;
};

}  // namespace testing_support
