// The Windows program's start-up hook.
#include "platform_hooks.h"

namespace proclist {

// The Windows program sets nothing up before its window.
void PlatformStartUp() {}

}  // namespace proclist
