// The unit tests' platform: its "ntdll.dll" is the fake query's, and so is
// what it tells of a failure. Kept apart from the fake itself, so that
// programs with a real platform layer (the Windows window tests) can use the
// fake behind the real binding.
#include "platform_hooks.h"
#include "support/fake_native_query.h"

namespace proclist {

ModuleLoader& PlatformModuleLoader() {
  return testing_support::FakePlatformLoader();
}

std::u16string PlatformQueryFailureDetail() {
  return testing_support::FakeNativeQuery::Instance().failureDetail;
}

}  // namespace proclist
