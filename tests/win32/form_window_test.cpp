// The main window as Windows sees it: its classes, styles, fonts and
// rectangles, built from the form resource; start-up order, keyboard
// navigation, the taskbar and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_test_support.h"
#include "vcl/win32/form_peer.h"
#include "vcl/win32/wide_text.h"

namespace win32_testing {
namespace {

using FormWindowTest = FormTest;

LONG_PTR StyleOf(HWND window) {
  return GetWindowLongPtrW(window, GWL_STYLE);
}
LONG_PTR ExStyleOf(HWND window) {
  return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

// True only when the whole of `bits` is set. WS_CAPTION, for one, is two bits, and a plain `style
// & WS_CAPTION` is already nonzero when the window has just one of them. The negated tests below
// use the plain `&` on purpose: there a single unwanted bit must be enough to fail.
bool Has(LONG_PTR style, LONG_PTR bits) {
  return (style & bits) == bits;
}

// Callback for EnumThreadWindows: the LPARAM carries the caller's vector, which must outlive the
// enumeration. Returning TRUE keeps the enumeration going; FALSE would stop it at the first
// window.
BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

::testing::AssertionResult RectIs(const RECT& rect, int left, int top, int right, int bottom) {
  if (rect.left == left && rect.top == top && rect.right == right && rect.bottom == bottom) {
    return ::testing::AssertionSuccess();
  }
  // Going through AssertionResult makes EXPECT_TRUE(RectIs(...)) print both rectangles instead of
  // just "false".
  return ::testing::AssertionFailure()
         << "rect is " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom
         << ", expected " << left << "," << top << "," << right << "," << bottom;
}

// The form is shown first because WS_VISIBLE is among the expected styles, and a child counts as
// placed correctly only under its own parent: the button and the label in the strip, the strip and
// the list directly in the form.
TEST_F(FormWindowTest, WindowsHaveTheExpectedClassesAndStyles) {
  ShowForm();
  const HWND form = FormWindow();
  EXPECT_EQ(ClassNameOf(form), L"TForm1");
  EXPECT_EQ(TextOf(form), L"Form1");
  const LONG_PTR formStyle = StyleOf(form);
  EXPECT_TRUE(Has(formStyle, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE));
  EXPECT_FALSE(formStyle & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_HSCROLL | WS_VSCROLL | WS_CHILD));

  struct Child {
    HWND window;
    const wchar_t* className;
    HWND parent;
  };
  for (const Child& child :
       {Child{PanelWindow(), L"TPanel", form}, Child{ButtonWindow(), L"Button", PanelWindow()},
        Child{LabelWindow(), L"Static", PanelWindow()},
        Child{ListWindow(), L"SysListView32", form}}) {
    SCOPED_TRACE(child.className);
    // Windows treats class names without regard to case, so the comparison ignores it too (the
    // TRUE); -1 means the text ends at its terminator.
    EXPECT_EQ(
        CompareStringOrdinal(ClassNameOf(child.window).c_str(), -1, child.className, -1, TRUE),
        CSTR_EQUAL);
    EXPECT_EQ(GetParent(child.window), child.parent);
    EXPECT_TRUE(Has(StyleOf(child.window), WS_CHILD | WS_VISIBLE));
  }

  // The strip: no border, no bevel, no text; Tab goes into it.
  EXPECT_FALSE(StyleOf(PanelWindow()) & WS_BORDER);
  EXPECT_FALSE(ExStyleOf(PanelWindow()) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  EXPECT_TRUE(ExStyleOf(PanelWindow()) & WS_EX_CONTROLPARENT);
  EXPECT_EQ(TextOf(PanelWindow()), L"");

  const LONG_PTR button = StyleOf(ButtonWindow());
  // The button's kind is a number in the low bits, not a flag, and BS_PUSHBUTTON is 0. It has to
  // be cut out with the mask and compared; testing `button & BS_PUSHBUTTON` would give 0 for any
  // button.
  EXPECT_EQ(button & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_TRUE(button & WS_TABSTOP);
  EXPECT_EQ(TextOf(ButtonWindow()), L"表示更新");

  EXPECT_FALSE(StyleOf(LabelWindow()) & WS_TABSTOP);

  const LONG_PTR list = StyleOf(ListWindow());
  // The view is a number as well: LVS_REPORT is 1 and LVS_LIST is 3, so a plain bit test for
  // LVS_REPORT would also accept the list view.
  EXPECT_EQ(list & LVS_TYPEMASK, LVS_REPORT);
  // With LVS_OWNERDATA the control stores no row texts and asks its owner for them, which is why
  // the tests read rows through messages to the control.
  EXPECT_TRUE(Has(list, LVS_SINGLESEL | LVS_OWNERDATA | WS_TABSTOP));
  EXPECT_FALSE(list & (LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_NOSORTHEADER | LVS_NOCOLUMNHEADER |
                       LVS_SORTASCENDING | LVS_SORTDESCENDING));
  // The list view keeps its own extended styles apart from the window's GWL_EXSTYLE, so they have
  // to be asked for by message.
  const LRESULT listEx = SendMessageW(ListWindow(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  EXPECT_TRUE(listEx & LVS_EX_FULLROWSELECT);
}

// Runs without ShowForm: the windows and their fonts exist as soon as SetUp has created the form.
TEST_F(FormWindowTest, EveryControlUsesTheFormsFont) {
  // The form and the strip draw no text of their own; their children do.
  for (HWND window : {ButtonWindow(), LabelWindow(), ListWindow()}) {
    SCOPED_TRACE(Narrow(ClassNameOf(window)));
    auto* font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // WM_GETFONT answers null for a control that draws in the system font, so this also shows that
    // a font was set at all.
    ASSERT_NE(font, nullptr);
    LOGFONTW logical{};
    ASSERT_NE(GetObjectW(font, sizeof logical, &logical), 0);
    EXPECT_STREQ(logical.lfFaceName, L"ＭＳ Ｐゴシック");
    // A negative height gives the character height without internal leading, in pixels: 9 points
    // at 96 dots per inch are 9 * 96 / 72 = 12.
    EXPECT_EQ(logical.lfHeight, -12);
    EXPECT_EQ(logical.lfCharSet, 128);  // SHIFTJIS_CHARSET
    EXPECT_EQ(logical.lfWeight, FW_NORMAL);
    EXPECT_FALSE(logical.lfItalic || logical.lfUnderline || logical.lfStrikeOut);
  }
  // The list's header shows the column captions in the same font.
  auto* header = reinterpret_cast<HWND>(SendMessageW(ListWindow(), LVM_GETHEADER, 0, 0));
  // Compares the handles, so the header must use the very same font object, not one that merely
  // looks alike.
  EXPECT_EQ(SendMessageW(header, WM_GETFONT, 0, 0), SendMessageW(ListWindow(), WM_GETFONT, 0, 0));
}

TEST_F(FormWindowTest, BackgroundsAreTheButtonFaceColour) {
  ShowForm();
  HDC dc = GetDC(LabelWindow());
  // A static control sends this message to its parent before it draws; the parent sets colours in
  // the DC and returns the background brush. Sending it by hand with a DC of our own lets the test
  // read both answers.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(PanelWindow(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(LabelWindow())));
  // Must be read before ReleaseDC, after which the DC's settings can no longer be relied on.
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(LabelWindow(), dc);
  // The system hands out one shared brush per system colour, so comparing handles is enough, and
  // the brush must not be deleted here.
  EXPECT_EQ(brush, GetSysColorBrush(COLOR_BTNFACE));

  // What the form and the strip erase their backgrounds with.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // A new memory DC holds a 1x1 monochrome bitmap. The real one is made compatible with the
  // screen, not with `memory`, or it would be monochrome too, and it must be large enough to
  // contain pixel (1,1).
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (HWND window : {FormWindow(), PanelWindow()}) {
    // Puts a marker colour down before each erase. Without it the strip could pass on the colour
    // the form left in the bitmap, even if it painted nothing.
    SetPixel(memory, 1, 1, RGB(1, 2, 3));
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    EXPECT_EQ(GetPixel(memory, 1, 1), GetSysColor(COLOR_BTNFACE)) << ClassNameOf(window);
  }
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

TEST_F(FormWindowTest, ClientAreaAndControlsHaveTheirDesignedRectangles) {
  ShowForm();
  EXPECT_TRUE(RectIs(ClientRectOf(FormWindow()), 0, 0, 423, 197));
  EXPECT_TRUE(RectIs(RectInParent(PanelWindow()), 0, 0, 423, 33));
  EXPECT_TRUE(RectIs(RectInParent(ListWindow()), 0, 33, 423, 197));
  EXPECT_TRUE(RectIs(RectInParent(ButtonWindow()), 24, 5, 99, 30));

  // The label is as large as its text in its font.
  const std::wstring caption = TextOf(LabelWindow());
  EXPECT_EQ(caption, vcl::win32::ToWide(form_->Label1->Caption()));
  HDC dc = GetDC(LabelWindow());
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(LabelWindow(), WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(LabelWindow(), dc);
  EXPECT_GT(extent.cx, 33);  // wider than the design's "Label1"
  EXPECT_TRUE(RectIs(RectInParent(LabelWindow()), 112, 12, 112 + extent.cx, 12 + metrics.tmHeight));

  // The frame is what Windows adds to that client area for the form's styles.
  RECT frame{0, 0, 423, 197};
  // Turns a client rectangle into the outer one; FALSE says there is no menu. The result starts at
  // negative coordinates, so only widths and heights are compared.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(StyleOf(FormWindow())), FALSE,
                     static_cast<DWORD>(ExStyleOf(FormWindow())));
  RECT window{};
  GetWindowRect(FormWindow(), &window);
  EXPECT_EQ(window.right - window.left, frame.right - frame.left);
  EXPECT_EQ(window.bottom - window.top, frame.bottom - frame.top);
}

TEST_F(FormWindowTest, FirstShowCentresTheFrameOnTheScreen) {
  ShowForm();
  RECT window{};
  GetWindowRect(FormWindow(), &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // Centred on the whole primary screen, taskbar included, with integer division: a 440 pixel wide
  // frame on a 1920 pixel wide screen starts at 740. The form's own Left and Top must agree with
  // what Windows reports.
  EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  EXPECT_EQ(form_->Left(), window.left);
  EXPECT_EQ(form_->Top(), window.top);
}

TEST_F(FormWindowTest, ResizingMakesTheListFillTheRestAndKeepsTheStrip) {
  ShowForm();
  const RECT buttonBefore = RectInParent(ButtonWindow());
  const RECT labelBefore = RectInParent(LabelWindow());

  // SetWindowPos takes outer sizes, so the wanted 800x600 client area is first grown by the frame.
  RECT frame{0, 0, 800, 600};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(StyleOf(FormWindow())), FALSE,
                     static_cast<DWORD>(ExStyleOf(FormWindow())));
  SetWindowPos(FormWindow(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages();

  EXPECT_TRUE(RectIs(ClientRectOf(FormWindow()), 0, 0, 800, 600));
  EXPECT_EQ(form_->ClientWidth(), 800);
  EXPECT_EQ(form_->ClientHeight(), 600);
  EXPECT_TRUE(RectIs(RectInParent(PanelWindow()), 0, 0, 800, 33));
  EXPECT_TRUE(RectIs(RectInParent(ListWindow()), 0, 33, 800, 600));
  EXPECT_TRUE(RectIs(RectInParent(ButtonWindow()), buttonBefore.left, buttonBefore.top,
                     buttonBefore.right, buttonBefore.bottom));
  EXPECT_TRUE(RectIs(RectInParent(LabelWindow()), labelBefore.left, labelBefore.top,
                     labelBefore.right, labelBefore.bottom));

  // Smaller than the strip is tall: the strip keeps its height, the list
  // shrinks to nothing.
  frame = {0, 0, 200, 20};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(StyleOf(FormWindow())), FALSE,
                     static_cast<DWORD>(ExStyleOf(FormWindow())));
  SetWindowPos(FormWindow(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages();
  // Windows can hold a captioned window to a minimum size, so the expectations start from the
  // client area that resulted, not from the 200x20 asked for.
  const RECT client = ClientRectOf(FormWindow());
  EXPECT_EQ(form_->ClientHeight(), client.bottom);
  EXPECT_EQ(RectInParent(PanelWindow()).bottom, 33);
  const RECT list = RectInParent(ListWindow());
  // A client height of 20 leaves the list 0 pixels high, never a negative height; one of 40 would
  // leave 7.
  EXPECT_EQ(list.bottom - list.top, client.bottom > 33 ? client.bottom - 33 : 0);
}

TEST_F(FormWindowTest, TheListIsFilledBeforeTheWindowIsFirstShown) {
  // The starting point: label as designed, no rows. Rows found later must therefore come from
  // showing the form.
  EXPECT_FALSE(IsWindowVisible(FormWindow()));
  EXPECT_EQ(TextOf(LabelWindow()), L"Label1");
  EXPECT_EQ(ListItemCount(ListWindow()), 0);

  int rowsWhenShown = -1;
  std::wstring labelWhenShown;
  const HWND form = FormWindow();
  const HWND list = ListWindow();
  const HWND label = LabelWindow();
  {
    // The hook runs before the window procedure gets WM_SHOWWINDOW, so the filter sees the list as
    // it is just before the window appears. The test for a negative count keeps the first showing
    // only. The inner block removes the hook before the results are checked.
    SentMessageRecorder recorder([&](const CWPSTRUCT& sent) {
      if (sent.hwnd == form && sent.message == WM_SHOWWINDOW && sent.wParam == TRUE &&
          rowsWhenShown < 0) {
        rowsWhenShown = ListItemCount(list);
        labelWhenShown = TextOf(label);
      }
    });
    ShowForm();
  }
  EXPECT_TRUE(IsWindowVisible(FormWindow()));
  EXPECT_GT(rowsWhenShown, 0);
  EXPECT_EQ(LabelNumber(labelWhenShown), rowsWhenShown);
}

TEST_F(FormWindowTest, TabMovesBetweenTheButtonAndTheList) {
  ShowForm();
  // The keyboard focus goes with the active window, so the form is brought to the front before
  // GetFocus is asked.
  SetForegroundWindow(FormWindow());
  PumpMessages();
  // The first control in tab order has the focus at first.
  EXPECT_EQ(GetFocus(), ListWindow());

  const auto pressTab = [&](bool shift) {
    // The key message is built by hand and given straight to IsDialogMessageW, which does the Tab
    // navigation. That function looks up Shift in the thread's key state rather than in the
    // message, so the high bit (0x80, key down) is set there beforehand and cleared afterwards, or
    // later key presses would still count as shifted.
    MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    if (shift) {
      BYTE keys[256] = {};
      GetKeyboardState(keys);
      keys[VK_SHIFT] = 0x80;
      SetKeyboardState(keys);
    }
    EXPECT_TRUE(IsDialogMessageW(FormWindow(), &message));
    if (shift) {
      BYTE keys[256] = {};
      GetKeyboardState(keys);
      keys[VK_SHIFT] = 0;
      SetKeyboardState(keys);
    }
    PumpMessages();
  };
  // The two tab stops form a ring: forward from the list to the button, forward again round to the
  // list, then backward from the list to the button.
  pressTab(false);
  EXPECT_EQ(GetFocus(), ButtonWindow());
  pressTab(false);
  EXPECT_EQ(GetFocus(), ListWindow());
  pressTab(true);
  EXPECT_EQ(GetFocus(), ButtonWindow());
}

TEST_F(FormWindowTest, TheMainWindowIsTheOnlyOneWithATaskbarButton) {
  ShowForm();
  EXPECT_EQ(GetWindow(FormWindow(), GW_OWNER), nullptr);
  EXPECT_TRUE(ExStyleOf(FormWindow()) & WS_EX_APPWINDOW);
  EXPECT_FALSE(ExStyleOf(FormWindow()) & WS_EX_TOOLWINDOW);

  // Any other top-level window of the program is hidden, and a hidden
  // window has no taskbar button.
  std::vector<HWND> others;
  // Lists this thread's top-level windows, hidden ones included; child controls are not among
  // them.
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&others));
  int visible = 0;
  for (HWND window : others) {
    if (!IsWindowVisible(window)) continue;
    ++visible;
    EXPECT_EQ(window, FormWindow()) << "visible: " << Narrow(ClassNameOf(window));
  }
  // Makes sure the form itself was found; with no visible window at all the loop above would check
  // nothing.
  EXPECT_EQ(visible, 1);
}

TEST_F(FormWindowTest, ClosingTheMainWindowEndsTheMessageLoop) {
  ShowForm();
  // Posted, not sent, so that the message loop itself takes it from the queue. RunMessageLoop
  // returning is part of the test.
  PostMessageW(FormWindow(), WM_CLOSE, 0, 0);
  application_->WidgetSet().RunMessageLoop(*application_);
  EXPECT_TRUE(application_->Terminated());
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FormWindowTest, SystemMenuCloseEndsTheApplication) {
  ShowForm();
  // What the system menu's Close sends. SendMessageW returns after it has been handled, so no
  // message loop is needed before the check.
  SendMessageW(FormWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(application_->Terminated());
}

TEST_F(FormWindowTest, TheSessionEndingEndsTheApplicationAndOnlyThen) {
  ShowForm();
  // Answering TRUE only agrees to the end of the session; the wParam of the WM_ENDSESSION that
  // follows tells whether it really ends.
  EXPECT_EQ(SendMessageW(FormWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  // Another program refused: the session, and the program, go on.
  SendMessageW(FormWindow(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_FALSE(application_->Terminated());

  SendMessageW(FormWindow(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(application_->Terminated());
  EXPECT_TRUE(reports_.empty());
}

// The thread count in this process's row; -1 when the row is absent.
int OwnThreadCount(HWND list) {
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  for (const std::vector<std::wstring>& row : ListRows(list)) {
    // ListRows gives the texts by column: 1 is the process id, 3 the number of threads. The id is
    // compared as text, so it must be shown in plain decimal.
    if (row[1] == pid) return std::stoi(row[3]);
  }
  return -1;
}

// Enter and Space on the focused button click it: the keys go through the
// application's message loop, as a user's would. A refresh is seen as this
// process's row gaining the thread started before the key.
class ButtonKeyTest : public FormTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(ButtonKeyTest, PressesTheFocusedButton) {
  ShowForm();
  SetForegroundWindow(FormWindow());
  SetFocus(ButtonWindow());
  PumpMessages();
  ASSERT_EQ(GetFocus(), ButtonWindow());
  const int threadsBefore = OwnThreadCount(ListWindow());
  ASSERT_GT(threadsBefore, 0);

  // Started after the first count was read, and parked until the test ends, so the row can show it
  // only if the key caused a new refresh.
  ParkedThread extra;
  // A key's press and release (repeat count 1; released: previous state and
  // transition bits), then the end of the loop once they are handled.
  PostMessageW(ButtonWindow(), WM_KEYDOWN, GetParam(), 1);
  // The lParam comes to 0xC0000001: bits 31 and 30 set, repeat count 1.
  PostMessageW(ButtonWindow(), WM_KEYUP, GetParam(), LPARAM{1} | (LPARAM{3} << 30));
  // Windows delivers WM_QUIT only when no posted messages are left, so both keys are handled
  // before the loop ends.
  PostQuitMessage(0);
  application_->WidgetSet().RunMessageLoop(*application_);
  EXPECT_EQ(OwnThreadCount(ListWindow()), threadsBefore + 1);
  EXPECT_TRUE(reports_.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeyTest,
                         ::testing::Values(WPARAM{VK_RETURN}, WPARAM{VK_SPACE}),
                         [](const ::testing::TestParamInfo<WPARAM>& info) {
                           // Used as the suffix of the test's name, so it must be unique and made
                           // of letters, digits or underscores.
                           return std::string(info.param == VK_RETURN ? "Enter" : "Space");
                         });

}  // namespace
}  // namespace win32_testing
