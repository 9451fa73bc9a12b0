// The helper of the end-to-end key test (tests/e2e/windows_keys.sh): the
// clipboard as another program sees it, and a process of a name of its own
// for the list to show.
//
//   proclistkeyprobe.exe get FILE                 writes the clipboard's text to FILE (UTF-8)
//   proclistkeyprobe.exe linger PIDFILE STOPFILE  writes its PID to PIDFILE, then waits until
//                                                 STOPFILE exists (two minutes at most, so it
//                                                 cannot outlive a test that died)
//
// Exit codes: 0 done, 1 the clipboard or a file failed (get: no text on the
// clipboard), 2 wrong arguments, 3 not told to stop in time.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr DWORD kLingerMilliseconds = 120'000;
constexpr DWORD kStopPollMilliseconds = 20;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueFile = std::unique_ptr<void, HandleCloser>;

class OpenedClipboard {
 public:
  OpenedClipboard() : opened_(OpenClipboard(nullptr) != FALSE) {}
  ~OpenedClipboard() {
    if (opened_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

  bool Opened() const { return opened_; }

 private:
  bool opened_;
};

std::string Utf8(std::wstring_view text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

// Writes `bytes` to a file beside `path` and renames it to `path`, so that
// a reader waiting for the file never sees it half written.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  const std::wstring partial = path + L".partial";
  {
    HANDLE created = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return false;
    const UniqueFile file(created);
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
      return false;
    }
  }
  return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

int Get(const std::wstring& path) {
  std::wstring text;
  {
    const OpenedClipboard clipboard;
    if (!clipboard.Opened()) return 1;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return 1;
    const auto* units = static_cast<const wchar_t*>(GlobalLock(data));
    if (units == nullptr) return 1;
    text = units;
    GlobalUnlock(data);
  }
  return WriteWholeFile(path, Utf8(text)) ? 0 : 1;
}

int Linger(const std::wstring& pidPath, const std::wstring& stopPath) {
  if (!WriteWholeFile(pidPath, std::to_string(GetCurrentProcessId()))) return 1;
  for (DWORD waited = 0; waited < kLingerMilliseconds; waited += kStopPollMilliseconds) {
    if (GetFileAttributesW(stopPath.c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(kStopPollMilliseconds);
  }
  return 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view command = argc > 1 ? argv[1] : L"";
  if (command == L"get" && argc == 3) return Get(argv[2]);
  if (command == L"linger" && argc == 4) return Linger(argv[2], argv[3]);
  return 2;
}
