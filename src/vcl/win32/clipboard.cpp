#include "vcl/win32/clipboard.h"

#include <algorithm>
#include <memory>
#include <new>

#include "vcl/sysutils.h"
#include "vcl/win32/system_error_text.h"

namespace vcl::win32 {
namespace {

struct GlobalMemoryDeleter {
  void operator()(HGLOBAL memory) const noexcept { GlobalFree(memory); }
};

// A block of global memory until the clipboard takes it over (release()).
using UniqueGlobalMemory = std::unique_ptr<void, GlobalMemoryDeleter>;

[[noreturn]] void ThrowClipboardError(DWORD code) {
  throw Exception(u"Cannot copy to the clipboard: " + SystemErrorText(code));
}

// The block locked to an address for a scope.
class LockedMemory {
 public:
  explicit LockedMemory(HGLOBAL memory) : memory_(memory), address_(GlobalLock(memory)) {}
  ~LockedMemory() {
    if (address_ != nullptr) GlobalUnlock(memory_);
  }
  LockedMemory(const LockedMemory&) = delete;
  LockedMemory& operator=(const LockedMemory&) = delete;

  void* get() const { return address_; }

 private:
  HGLOBAL memory_;
  void* address_;
};

// The clipboard opened for a scope: no other window can change it until
// it is closed, and it is closed however the scope ends.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    if (!OpenClipboard(owner)) ThrowClipboardError(GetLastError());
  }
  ~OpenedClipboard() { CloseClipboard(); }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

// The text and its terminating NUL in a movable block, as CF_UNICODETEXT
// takes it.
UniqueGlobalMemory UnicodeTextBlock(std::u16string_view text) {
  UniqueGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t)));
  if (block == nullptr) throw std::bad_alloc();
  const LockedMemory locked(block.get());
  if (locked.get() == nullptr) throw std::bad_alloc();
  auto* const units = static_cast<char16_t*>(locked.get());
  std::copy(text.begin(), text.end(), units);
  units[text.size()] = u'\0';
  return block;
}

}  // namespace

void CopyTextToClipboard(HWND owner, std::u16string_view text) {
  UniqueGlobalMemory block = UnicodeTextBlock(text);
  const OpenedClipboard clipboard(owner);
  // Emptying makes `owner` the clipboard's owner, without which the system
  // takes no data.
  if (!EmptyClipboard()) ThrowClipboardError(GetLastError());
  if (SetClipboardData(CF_UNICODETEXT, block.get()) == nullptr) {
    ThrowClipboardError(GetLastError());
  }
  // The system owns the block now and frees it when the clipboard is next
  // emptied.
  static_cast<void>(block.release());
}

}  // namespace vcl::win32
