#include "vcl/win32/system_error_text.h"

#include <memory>
#include <string>

#include "utf.h"

namespace vcl::win32 {
namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t* text) const noexcept { LocalFree(text); }
};

}  // namespace

String SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system's table only: a message of its own never takes inserts, and
  // the ones that would are left as they are written.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(buffer);
  String text(reinterpret_cast<const char16_t*>(buffer), buffer != nullptr ? length : 0);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  if (text.empty()) text = u"error " + proclist::AsciiToUtf16(std::to_string(code));
  return text;
}

}  // namespace vcl::win32
