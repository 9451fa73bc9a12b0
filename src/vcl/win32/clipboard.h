// The clipboard as the list's copy uses it: one text put there whole, or
// the clipboard left as it was and the failure raised.
#pragma once

#include "vcl/win32/win32_api.h"

#include <string_view>

namespace vcl::win32 {

// Makes `text` the clipboard's contents, as CF_UNICODETEXT, with `owner`
// as the clipboard's owner. The text is made ready first, so a failure to
// make it leaves the clipboard untouched. Throws vcl::Exception carrying
// the system's error text when the clipboard cannot be opened, emptied or
// given the text, and std::bad_alloc when there is no memory for it; the
// clipboard is closed again on every path, and memory the system did not
// take is freed.
void CopyTextToClipboard(HWND owner, std::u16string_view text);

}  // namespace vcl::win32
