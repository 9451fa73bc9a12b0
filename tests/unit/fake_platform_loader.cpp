// The unit tests' platform: its "ntdll.dll" is the fake query's. Kept apart
// from the fake itself, so that programs with a real platform layer (the
// Windows window tests) can use the fake behind the real binding.
#include "support/fake_native_query.h"

namespace proclist {

ModuleLoader& PlatformModuleLoader() {
  return testing_support::FakePlatformLoader();
}

}  // namespace proclist
