// The program's start and end as a process: the real main() in a program
// of its own (start_failure_platform.cpp), whose exit code and error report
// are read here. A window that Windows refuses to create is reported with
// the system's text for the error and ends the program with code 1; ending
// the session ends it with code 0.
#include "vcl/win32/win32_api.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <ostream>
#include <string>

#include "gui_test_support.h"

namespace win32_testing {
namespace {

constexpr DWORD kExitWaitMilliseconds = 60'000;
constexpr DWORD kWindowWaitMilliseconds = 60'000;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + PROCLIST_START_FAILURE_PROGRAM;
}

// The start-up program, started with PROCLIST_START_FAILURE set to
// `failure` (or unset when empty), its standard output into a pipe.
class StartedProgram {
 public:
  explicit StartedProgram(const wchar_t* failure) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) {
      ADD_FAILURE() << "no pipe, error " << GetLastError();
      return;
    }
    output_.reset(readEnd);
    const UniqueHandle programEnd(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    SetEnvironmentVariableW(L"PROCLIST_START_FAILURE", *failure != L'\0' ? failure : nullptr);
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &started);
    SetEnvironmentVariableW(L"PROCLIST_START_FAILURE", nullptr);
    if (!created) {
      ADD_FAILURE() << "could not start " << Narrow(commandLine) << ", error " << GetLastError();
      return;
    }
    CloseHandle(started.hThread);
    process_.reset(started.hProcess);
    id_ = started.dwProcessId;
  }

  ~StartedProgram() {
    if (process_ != nullptr && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.get(), 4);
      WaitForSingleObject(process_.get(), kExitWaitMilliseconds);
    }
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Started() const { return process_ != nullptr; }

  // The exit code, once the program has ended (bounded); -1 when it runs on.
  long ExitCode() {
    if (WaitForSingleObject(process_.get(), kExitWaitMilliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return static_cast<long>(code);
  }

  // All the program wrote, once it has ended.
  std::string Output() {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    DWORD waiting = 0;
    while (PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0 &&
           ReadFile(output_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      text.append(buffer, got);
    }
    // The C run time writes its line ends as CR LF.
    std::erase(text, '\r');
    return text;
  }

  // The program's main window, once it shows (bounded); null if it never does.
  HWND MainWindow() const {
    const DWORD deadline = GetTickCount() + kWindowWaitMilliseconds;
    while (static_cast<LONG>(deadline - GetTickCount()) > 0) {
      if (WaitForSingleObject(process_.get(), 0) != WAIT_TIMEOUT) return nullptr;
      HWND window = nullptr;
      while ((window = FindWindowExW(nullptr, window, L"TForm1", L"Form1")) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == id_ && IsWindowVisible(window)) return window;
      }
      WaitForSingleObject(process_.get(), 50);
    }
    return nullptr;
  }

 private:
  UniqueHandle output_;
  UniqueHandle process_;
  DWORD id_ = 0;
};

// The system's text for an error code, as its message table has it.
std::string SystemText(DWORD error) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, 512, nullptr);
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r')) --length;
  return Narrow(std::wstring(text, length));
}

struct RefusedWindow {
  const char* name;
  const wchar_t* failure;  // the window class refused, and the error left
  DWORD error;
  const char* what;  // the report's text before the system's
};

void PrintTo(const RefusedWindow& refused, std::ostream* out) {
  *out << refused.name;
}

class StartFailureTest : public ::testing::TestWithParam<RefusedWindow> {};

TEST_P(StartFailureTest, IsReportedWithTheSystemsTextAndExitsWithOne) {
  const RefusedWindow& refused = GetParam();
  const std::string systemText = SystemText(refused.error);
  ASSERT_FALSE(systemText.empty());

  StartedProgram program(refused.failure);
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.ExitCode(), 1);
  // The report's rule adds no full stop to the system's texts, which end
  // in one.
  EXPECT_EQ(program.Output(), "message box: proclist_win32_start_failure | " +
                                  std::string(refused.what) + ": " + systemText + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StartFailureTest,
    ::testing::Values(RefusedWindow{"Form", L"TForm1:8", ERROR_NOT_ENOUGH_MEMORY,
                                    "Cannot create the window of Form1"},
                      RefusedWindow{"List", L"SysListView32:5", ERROR_ACCESS_DENIED,
                                    "Cannot create the window of ListView1"},
                      RefusedWindow{"Button", L"Button:1400", ERROR_INVALID_WINDOW_HANDLE,
                                    "Cannot create the window of Button1"}),
    [](const ::testing::TestParamInfo<RefusedWindow>& info) {
      return std::string(info.param.name);
    });

// Ending the session (the user logs off, the system shuts down) ends the
// program as closing its window does: its message loop returns, main
// destroys the form and the application, and the exit code is 0.
TEST(SessionEndTest, EndsTheProgramWithZero) {
  StartedProgram program(L"");
  ASSERT_TRUE(program.Started());
  HWND window = program.MainWindow();
  ASSERT_NE(window, nullptr) << program.Output();

  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                kWindowWaitMilliseconds, &answer),
            0);
  EXPECT_EQ(answer, DWORD_PTR{TRUE}) << "the program refused to let the session end";
  ASSERT_NE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                kWindowWaitMilliseconds, &answer),
            0);

  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.Output(), "");
}

}  // namespace
}  // namespace win32_testing
