// The Windows platform's hooks that have nothing of their own to say.
#include "platform.h"

namespace proclist {

// ntdll's query reports its status and nothing else.
std::u16string PlatformQueryFailureDetail() {
  return {};
}

}  // namespace proclist
