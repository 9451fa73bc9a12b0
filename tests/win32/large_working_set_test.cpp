// A process with more than 4 GiB resident, as the 64-bit window shows it:
// its whole working set, the figure the 64-bit query reports, which no
// 32-bit field could carry.
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "vcl/sysutils.h"
#include "vcl/win32/wide_text.h"

namespace win32_testing {
namespace {

static_assert(sizeof(void*) == 8, "the process under test is 64-bit only");

constexpr std::uint64_t kFourGiBInKilobytes = std::uint64_t{4} << 20;
constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr DWORD kReadyWaitMilliseconds = 120'000;
constexpr DWORD kExitWaitMilliseconds = 30'000;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

std::wstring HelperPath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + PROCLIST_LARGE_WORKING_SET_HELPER;
}

// The helper (large_working_set.cpp), started and waited for until its
// memory is resident; told to exit and waited for when this ends.
class LargeProcess {
 public:
  LargeProcess() {
    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
    const std::wstring readyName = L"proclist-large-working-set-ready-" + tag;
    const std::wstring exitName = L"proclist-large-working-set-exit-" + tag;
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
    exit_.reset(CreateEventW(nullptr, TRUE, FALSE, exitName.c_str()));
    if (ready_ == nullptr || exit_ == nullptr) {
      ADD_FAILURE() << "no events, error " << GetLastError();
      return;
    }
    std::wstring commandLine = L"\"" + HelperPath() + L"\" " + readyName + L" " + exitName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &started)) {
      ADD_FAILURE() << "could not start " << Narrow(commandLine) << ", error " << GetLastError();
      return;
    }
    process_.reset(started.hProcess);
    CloseHandle(started.hThread);
    id_ = started.dwProcessId;

    const HANDLE waited[] = {ready_.get(), process_.get()};
    const DWORD woken = WaitForMultipleObjects(2, waited, FALSE, kReadyWaitMilliseconds);
    if (woken != WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process_.get(), &code);
      ADD_FAILURE() << "the helper is not ready (wait " << woken << ", exit code " << code << ")";
    }
  }

  ~LargeProcess() {
    if (process_ == nullptr) return;
    SetEvent(exit_.get());
    if (WaitForSingleObject(process_.get(), kExitWaitMilliseconds) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the helper did not exit when told to";
      TerminateProcess(process_.get(), 4);
      WaitForSingleObject(process_.get(), kExitWaitMilliseconds);
      return;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    EXPECT_EQ(code, 0u);
  }

  LargeProcess(const LargeProcess&) = delete;
  LargeProcess& operator=(const LargeProcess&) = delete;

  bool Ready() const { return WaitForSingleObject(ready_.get(), 0) == WAIT_OBJECT_0; }
  DWORD Id() const { return id_; }

 private:
  UniqueHandle ready_;
  UniqueHandle exit_;
  UniqueHandle process_;
  DWORD id_ = 0;
};

// The working set of process `id` in bytes, from the system's own query
// called here directly and read through the toolchain's declaration of its
// record, independent of the program's binding and layout.
std::optional<std::uint64_t> QueriedWorkingSet(DWORD id) {
  std::vector<std::byte> buffer;
  NTSTATUS status = kStatusInfoLengthMismatch;
  for (int attempt = 0; attempt < 8 && status == kStatusInfoLengthMismatch; ++attempt) {
    ULONG length = 0;
    NtQuerySystemInformation(SystemProcessInformation, nullptr, 0, &length);
    buffer.resize(length);
    status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(), length, &length);
  }
  if (status != 0) {
    ADD_FAILURE() << "query status " << std::hex << static_cast<ULONG>(status);
    return std::nullopt;
  }
  for (std::size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= buffer.size();) {
    SYSTEM_PROCESS_INFORMATION record;
    std::memcpy(&record, buffer.data() + offset, sizeof record);
    if (reinterpret_cast<std::uintptr_t>(record.UniqueProcessId) == id) {
      return record.VirtualMemoryCounters.WorkingSetSize;
    }
    if (record.NextEntryOffset == 0) break;
    offset += record.NextEntryOffset;
  }
  return std::nullopt;
}

// The kilobytes of a memory cell ("4,718,592 KB" with the separator the
// window uses), or nothing if the cell has another form.
std::optional<std::uint64_t> CellKilobytes(const std::wstring& cell) {
  const std::wstring unit = L" KB";
  if (!cell.ends_with(unit)) return std::nullopt;
  std::wstring digits = cell.substr(0, cell.size() - unit.size());
  const vcl::String& separator = vcl::FormatSettings().ThousandSeparator;
  if (!separator.empty()) {
    const std::wstring wideSeparator = vcl::win32::ToWide(separator);
    for (std::size_t at; (at = digits.find(wideSeparator)) != std::wstring::npos;) {
      digits.erase(at, wideSeparator.size());
    }
  }
  if (digits.empty() || digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
    return std::nullopt;
  }
  return std::stoull(digits);
}

using LargeWorkingSetTest = FormTest;

TEST_F(LargeWorkingSetTest, RowShowsTheWholeWorkingSetAboveFourGiB) {
  LargeProcess helper;
  ASSERT_TRUE(helper.Ready());
  ShowForm();

  // The helper sits idle, but its working set is the kernel's count of its
  // resident pages, which Wine reads afresh at every query and which can
  // still move by a few pages (Wine's own threads in the helper, the
  // kernel's per-CPU counters folding in). The window reads it once, in
  // the refresh between these two queries, so its figure is one the count
  // held in that interval. A process that only waits frees nothing, so
  // the count drifts one way if at all: that figure equals one of the two
  // readings or lies between them.
  const std::optional<std::uint64_t> before = QueriedWorkingSet(helper.Id());
  SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
  PumpMessages();
  const std::vector<std::vector<std::wstring>> rows = ListRows(ListWindow());
  const std::optional<std::uint64_t> after = QueriedWorkingSet(helper.Id());
  EXPECT_TRUE(reports_.empty());
  ASSERT_TRUE(before.has_value() && after.has_value()) << "the query has no record of the helper";
  ASSERT_GT(*before >> 10, kFourGiBInKilobytes);

  const std::wstring id = std::to_wstring(helper.Id());
  const std::vector<std::wstring>* row = nullptr;
  for (const std::vector<std::wstring>& candidate : rows) {
    if (candidate[1] == id) row = &candidate;
  }
  ASSERT_NE(row, nullptr) << "no row with PID " << helper.Id();
  EXPECT_EQ((*row)[0], PROCLIST_LARGE_WORKING_SET_HELPER);
  const std::optional<std::uint64_t> shown = CellKilobytes((*row)[2]);
  ASSERT_TRUE(shown.has_value()) << Narrow((*row)[2]);
  EXPECT_GT(*shown, kFourGiBInKilobytes);
  EXPECT_GE(*shown, std::min(*before, *after) >> 10) << Narrow((*row)[2]);
  EXPECT_LE(*shown, std::max(*before, *after) >> 10) << Narrow((*row)[2]);
}

}  // namespace
}  // namespace win32_testing
