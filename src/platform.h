// The platform behind one seam: every function the platform layer
// (src/platform/windows or src/platform/linux) defines for the rest of the
// program, bound at link time. The program names no platform file; a test
// or a tool that links no platform layer defines these itself.
#pragma once

#include <string>

namespace proclist {

// Why the native query's last call that failed failed, as the platform
// knows it: "the file that failed: the system's error text" on Linux, where
// the stand-in reads /proc; empty where the query gives its status only
// (Windows), and after a call that did not fail.
std::u16string PlatformQueryFailureDetail();

}  // namespace proclist
