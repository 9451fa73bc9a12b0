// The keys of the window, pressed as a user's would arrive: posted to the
// control that has the focus and handled by the application's message loop.
// Ctrl+C in the list copies the selected row as it is shown, and nothing
// when no row is selected; after a refresh the arrow keys go on from the
// row the keyboard was on; F5 refreshes wherever the focus is, and no other
// key does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui_test_support.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "support/fake_process_table.h"
#include "support/refresh_cases.h"
#include "vcl/display_text.h"
#include "vcl/win32/wide_text.h"

namespace win32_testing {
namespace {

using testing_support::NumberedRows;
using testing_support::Snapshot;

// Keys held down in this thread's keyboard state for a scope, as GetKeyState
// reports them while the messages posted meanwhile are handled.
class HeldKeys {
 public:
  explicit HeldKeys(const std::vector<BYTE>& keys) {
    GetKeyboardState(saved_.data());
    std::array<BYTE, 256> held = saved_;
    for (const BYTE key : keys) held[key] |= 0x80;
    SetKeyboardState(held.data());
  }
  ~HeldKeys() { SetKeyboardState(saved_.data()); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  std::array<BYTE, 256> saved_{};
};

// The clipboard opened for a scope (by this thread, for no window).
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) : opened_(OpenClipboard(owner) != FALSE) {}
  ~OpenedClipboard() {
    if (opened_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

  bool Opened() const { return opened_; }

 private:
  bool opened_;
};

// The clipboard's Unicode text; nullopt when it has none or cannot be read.
std::optional<std::wstring> ClipboardText() {
  const OpenedClipboard clipboard(nullptr);
  if (!clipboard.Opened()) return std::nullopt;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return std::nullopt;
  const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
  if (text == nullptr) return std::nullopt;
  std::wstring copy(text);
  GlobalUnlock(data);
  return copy;
}

// Puts `text` on the clipboard by the system's calls alone, as another
// program would have.
bool PutOnClipboard(HWND owner, const std::wstring& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (block == nullptr) return false;
  auto* units = static_cast<wchar_t*>(GlobalLock(block));
  text.copy(units, text.size());
  units[text.size()] = L'\0';
  GlobalUnlock(block);
  const OpenedClipboard clipboard(owner);
  if (!clipboard.Opened() || !EmptyClipboard() ||
      SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
    GlobalFree(block);
    return false;
  }
  return true;
}

// A thread that holds the clipboard open until it ends, as another program
// in the middle of a copy does.
class ClipboardHolder {
 public:
  ClipboardHolder()
      : opened_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_(CreateThread(nullptr, 0, Hold, this, 0, nullptr)) {}
  ~ClipboardHolder() {
    SetEvent(release_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(release_);
    CloseHandle(opened_);
  }
  ClipboardHolder(const ClipboardHolder&) = delete;
  ClipboardHolder& operator=(const ClipboardHolder&) = delete;

  // Whether the thread has the clipboard open (waits up to 10 s for it).
  bool Holding() const { return WaitForSingleObject(opened_, 10'000) == WAIT_OBJECT_0 && held_; }

 private:
  static DWORD WINAPI Hold(void* self) {
    auto& holder = *static_cast<ClipboardHolder*>(self);
    holder.held_ = OpenClipboard(nullptr) != FALSE;
    SetEvent(holder.opened_);
    WaitForSingleObject(holder.release_, INFINITE);
    if (holder.held_) CloseClipboard();
    return 0;
  }

  HANDLE opened_;
  HANDLE release_;
  HANDLE thread_;
  bool held_ = false;
};

int SelectedRow(HWND list) {
  return static_cast<int>(
      SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}
int FocusedRow(HWND list) {
  return static_cast<int>(
      SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void SelectRow(HWND list, int row) {
  LVITEMW state{};
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

// The window over tables of the test's own, its keys pressed through the
// application's message loop.
class KeyTest : public FormTest {
 protected:
  void TearDown() override {
    proclist::RebindNtQuerySystemInformationForTesting(proclist::PlatformModuleLoader());
    testing_support::FakeNativeQuery::Instance().Reset();
    FormTest::TearDown();
  }

  // Shows the window with the focus on `focus`.
  void ShowWithFocusOn(HWND focus) {
    ShowForm();
    SetForegroundWindow(FormWindow());
    SetFocus(focus);
    PumpMessages();
    ASSERT_EQ(GetFocus(), focus);
  }

  // A key's press and release at `window` (repeat count 1; released: the
  // previous state and transition bits), handled by the application's
  // message loop, which then ends. With Alt held and not Ctrl (Ctrl+Alt is
  // AltGr) the key comes as a system key, its context bit (29) set.
  void Press(HWND window, WPARAM key) {
    const bool system = GetKeyState(VK_MENU) < 0 && GetKeyState(VK_CONTROL) >= 0;
    const LPARAM context = system ? LPARAM{1} << 29 : 0;
    PostMessageW(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | context);
    PostMessageW(window, system ? WM_SYSKEYUP : WM_KEYUP, key, 1 | context | (LPARAM{3} << 30));
    PostQuitMessage(0);
    application_->WidgetSet().RunMessageLoop(*application_);
  }

  void Click() {
    SendMessageW(ButtonWindow(), BM_CLICK, 0, 0);
    PumpMessages();
  }
};

// --- Copy -------------------------------------------------------------------

constexpr wchar_t kEarlierText[] = L"copied earlier";

class CopyTest : public KeyTest {
 protected:
  void SetUp() override {
    KeyTest::SetUp();
    // A name with a tab: the copy is tab-separated, so it must hold the
    // name as the list shows it, escaped.
    testing_support::ServeSnapshots({{
        {.name = u"first.exe", .processId = 4, .threadCount = 2, .workingSetSize = 4096},
        {.name = u"tab\tin name.exe",
         .processId = 1234,
         .threadCount = 17,
         .userTime = 36'610'000'000,
         .workingSetSize = std::uint64_t{12'345} * 1024},
        {.name = u"last.exe", .processId = 8, .threadCount = 1},
    }});
    ShowWithFocusOn(ListWindow());
    ASSERT_EQ(ListItemCount(ListWindow()), 3);
    ASSERT_TRUE(PutOnClipboard(FormWindow(), kEarlierText));
  }

  // Row `row`'s five cells as the control shows them, tab-separated.
  std::wstring ShownRow(int row) const {
    std::wstring text;
    for (int column = 0; column < 5; ++column) {
      if (column > 0) text += L'\t';
      text += ListItemText(ListWindow(), row, column);
    }
    return text;
  }
};

TEST_F(CopyTest, CtrlCCopiesTheSelectedRowAsTheListShowsIt) {
  SelectRow(ListWindow(), 1);
  {
    const HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
    Press(ListWindow(), 'C');
  }
  const std::optional<std::wstring> copied = ClipboardText();
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(*copied, ShownRow(1));
  const std::wstring escapedTab = vcl::win32::ToWide(std::u16string{vcl::kEscapeMark}) + L"0009" +
                                  vcl::win32::ToWide(std::u16string{vcl::kEscapeMark});
  EXPECT_EQ(copied->substr(0, copied->find(L'\t')), L"tab" + escapedTab + L"in name.exe");
  EXPECT_EQ(std::count(copied->begin(), copied->end(), L'\t'), 4) << "five cells";
  EXPECT_NE(copied->find(L"\t1234\t"), std::wstring::npos);
  EXPECT_TRUE(reports_.empty());
  // The key leaves the selection as it was.
  EXPECT_EQ(SelectedRow(ListWindow()), 1);
}

// With no row selected (the keyboard on one, though), no other key held
// with C, or Ctrl with C and more: the clipboard keeps what it had, and
// nothing is said.
struct NoCopyCase {
  const char* name;
  int selected;  // -1: none
  std::vector<BYTE> held;
};

void PrintTo(const NoCopyCase& c, std::ostream* out) {
  *out << c.name;
}

class NoCopyTest : public CopyTest, public ::testing::WithParamInterface<NoCopyCase> {};

TEST_P(NoCopyTest, TheClipboardKeepsWhatItHad) {
  const NoCopyCase& c = GetParam();
  if (c.selected >= 0) {
    SelectRow(ListWindow(), c.selected);
  } else {
    LVITEMW state{};
    state.state = LVIS_FOCUSED;
    state.stateMask = LVIS_FOCUSED;
    SendMessageW(ListWindow(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    ASSERT_EQ(SelectedRow(ListWindow()), -1);
  }
  const DWORD sequence = GetClipboardSequenceNumber();
  {
    const HeldKeys held(c.held);
    Press(ListWindow(), 'C');
  }
  EXPECT_EQ(ClipboardText(), std::optional<std::wstring>(kEarlierText));
  EXPECT_EQ(GetClipboardSequenceNumber(), sequence) << "the clipboard was written";
  EXPECT_TRUE(reports_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoCopyTest,
    ::testing::Values(NoCopyCase{"NoRowSelected", -1, {VK_CONTROL, VK_LCONTROL}},
                      NoCopyCase{"COnItsOwn", 1, {}},
                      NoCopyCase{"CtrlAltC", 1, {VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU}},
                      NoCopyCase{"CtrlShiftC", 1, {VK_CONTROL, VK_LCONTROL, VK_SHIFT, VK_LSHIFT}}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program holding the clipboard open: the copy is reported, with
// the system's reason, and the clipboard is neither changed nor left open.
TEST_F(CopyTest, ACopyThatCannotOpenTheClipboardIsReported) {
  SelectRow(ListWindow(), 1);
  {
    const ClipboardHolder holder;
    ASSERT_TRUE(holder.Holding());
    const HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
    Press(ListWindow(), 'C');
  }
  ASSERT_EQ(reports_.size(), 1u);
  const std::wstring prefix = L"Cannot copy to the clipboard: ";
  EXPECT_EQ(reports_[0].text.substr(0, prefix.size()), prefix) << Narrow(reports_[0].text);
  EXPECT_GT(reports_[0].text.size(), prefix.size() + 1) << "no reason given";
  EXPECT_EQ(ClipboardText(), std::optional<std::wstring>(kEarlierText));
}

// --- The keyboard's place -----------------------------------------------------

// The keyboard on row `current` of `rowsBefore`, a refresh to `rowsAfter`
// rows, then `key`: the row it selects, counted from the row the keyboard
// was on (clamped to the new rows), not from the top.
struct PlaceCase {
  const char* name;
  int rowsBefore;
  int current;
  int rowsAfter;
  WPARAM key;
  int kept;      // the keyboard's row after the refresh
  int selected;  // the row the key selects
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyboardPlaceTest : public KeyTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(KeyboardPlaceTest, TheArrowKeysGoOnFromTheRowTheKeyboardWasOn) {
  const PlaceCase& c = GetParam();
  testing_support::ServeSnapshots({NumberedRows(c.rowsBefore, 0), NumberedRows(c.rowsAfter, 1)});
  ShowWithFocusOn(ListWindow());
  const HWND list = ListWindow();
  SelectRow(list, c.current);
  ASSERT_EQ(FocusedRow(list), c.current);

  Click();
  ASSERT_EQ(ListItemCount(list), c.rowsAfter);
  EXPECT_EQ(FocusedRow(list), c.kept);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0) << "the selection stays cleared";

  Press(list, c.key);
  EXPECT_EQ(SelectedRow(list), c.selected);
  EXPECT_EQ(FocusedRow(list), c.selected);
  EXPECT_TRUE(reports_.empty());
}

INSTANTIATE_TEST_SUITE_P(Refreshes, KeyboardPlaceTest,
                         ::testing::Values(PlaceCase{"SameCountDown", 20, 5, 20, VK_DOWN, 5, 6},
                                           PlaceCase{"SameCountUp", 20, 5, 20, VK_UP, 5, 4},
                                           PlaceCase{"MoreRowsDown", 20, 5, 30, VK_DOWN, 5, 6},
                                           PlaceCase{"FewerRowsClamped", 20, 15, 10, VK_UP, 9, 8},
                                           PlaceCase{"TopRowDown", 20, 0, 20, VK_DOWN, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- F5 -----------------------------------------------------------------------

// A key pressed with the focus on one of the window's controls: F5 refreshes
// the list, as the button does, wherever the focus is; F5 with a modifier
// and every other key do not. A key with Alt held comes as a system key.
struct RefreshKeyCase {
  const char* name;
  bool focusOnList;  // else on the button
  WPARAM key;
  std::vector<BYTE> held;
  int refreshes;
};

void PrintTo(const RefreshKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class RefreshKeyTest : public KeyTest, public ::testing::WithParamInterface<RefreshKeyCase> {};

TEST_P(RefreshKeyTest, OnlyF5Refreshes) {
  const RefreshKeyCase& c = GetParam();
  testing_support::ServeSnapshots({NumberedRows(3, 0), NumberedRows(7, 1)});
  ShowWithFocusOn(c.focusOnList ? ListWindow() : ButtonWindow());
  ASSERT_EQ(testing_support::FilledSnapshots(), 1);
  const HWND focus = GetFocus();

  {
    const HeldKeys held(c.held);
    Press(focus, c.key);
  }
  EXPECT_EQ(testing_support::FilledSnapshots(), 1 + c.refreshes);
  const int rows = c.refreshes > 0 ? 7 : 3;
  EXPECT_EQ(ListItemCount(ListWindow()), rows);
  EXPECT_EQ(LabelNumber(TextOf(LabelWindow())), rows);
  EXPECT_EQ(GetFocus(), focus) << "the focus moved";
  EXPECT_TRUE(reports_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RefreshKeyTest,
    ::testing::Values(RefreshKeyCase{"F5InTheList", true, VK_F5, {}, 1},
                      RefreshKeyCase{"F5OnTheButton", false, VK_F5, {}, 1},
                      RefreshKeyCase{"ShiftF5", true, VK_F5, {VK_SHIFT, VK_LSHIFT}, 0},
                      RefreshKeyCase{"CtrlF5", false, VK_F5, {VK_CONTROL, VK_LCONTROL}, 0},
                      RefreshKeyCase{"AltF5", true, VK_F5, {VK_MENU, VK_LMENU}, 0},
                      RefreshKeyCase{"F4InTheList", true, VK_F4, {}, 0},
                      RefreshKeyCase{"F6OnTheButton", false, VK_F6, {}, 0},
                      RefreshKeyCase{"RInTheList", true, 'R', {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace win32_testing
