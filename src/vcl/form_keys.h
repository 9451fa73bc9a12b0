// The keys a form acts on wherever the focus is in its window, decided here
// once for every widget set: a peer hands each key press of its window to
// FormKeyDown before the control with the focus handles it, and leaves to
// that control the keys the form does not take.
//
// F5 refreshes, as the usual key for it on both desktops: it clicks the
// form's button, the window's one command, as a click of the mouse would.
// A form with no button or with several does not take it, as it cannot tell
// which one refreshes. With Shift, Ctrl or Alt held F5 is another key, and
// the form leaves it alone, as it leaves every other key.
#pragma once

#include <cstdint>

namespace vcl {

class TForm;

// A key, by the Windows virtual-key number, which the class library's key
// handling uses on every platform.
using TKeyCode = std::uint16_t;
inline constexpr TKeyCode vkF1 = 0x70;
inline constexpr TKeyCode vkF5 = 0x74;
inline constexpr TKeyCode vkF24 = 0x87;

struct TShiftState {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
  bool operator==(const TShiftState&) const = default;
};

// True when the form took the key (the peer then hands it to no control).
// A click's error goes to the application's report (DispatchUserEvent), and
// the key counts as taken.
bool FormKeyDown(TForm& form, TKeyCode key, TShiftState shift);

}  // namespace vcl
