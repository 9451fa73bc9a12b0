// The platform behind one seam: every function the platform layer
// (src/platform/windows or src/platform/linux) defines for the rest of the
// program, bound at link time. Nothing outside the platform layer names a
// file of it, and it names nothing of the class library; a test or a tool
// that links no platform layer defines what it reaches of these itself.
#pragma once

#include <string>

namespace proclist {

class ModuleLoader;  // native_query.h

// What the platform sets up once at start-up, first thing in main, while
// the program still has one thread.
void PlatformStartUp();

// How the native query's binding reaches the platform's modules: on
// Windows the system's, on Linux the built-in "ntdll.dll" that exports the
// /proc stand-in.
ModuleLoader& PlatformModuleLoader();

// The user's thousands separator, as the platform's locale settings give it
// (on Linux: LC_NUMERIC of the locale the environment selects; on Windows:
// LOCALE_STHOUSAND of the user's locale). The widget set puts it into the
// run time's format settings.
std::u16string ReadUserThousandSeparator();

// Why the native query's last call failed, as far as the platform knows:
// on Linux, "the file that failed: the system's error text" of the
// stand-in's last scan of /proc (empty when that scan worked); on Windows,
// where the query gives its status only, always empty.
std::u16string PlatformQueryFailureDetail();

}  // namespace proclist
