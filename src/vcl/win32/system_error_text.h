// The system's own words for a Win32 error code, for the messages of the
// errors the widget set raises when a call of the system fails.
#pragma once

#include "vcl/win32/win32_api.h"

#include "vcl/sysutils.h"

namespace vcl::win32 {

// The text of `code` from the system's message table, without its line
// end; "error N" where the table has no text for it.
String SystemErrorText(DWORD code);

}  // namespace vcl::win32
