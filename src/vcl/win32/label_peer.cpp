#include "vcl/win32/label_peer.h"

#include "vcl/win32/wide_text.h"
#include "vcl/win32/win32_widget_set.h"

namespace vcl::win32 {

LabelPeer::LabelPeer(Win32WidgetSet& widgetSet, TLabel& label)
    : NativeWindow(label), label_(label), font_(widgetSet.Font(label.Font())) {
  HWND parent = ParentHandle(label);
  // Shown as it stands: '&' is no mnemonic prefix and nothing is elided.
  DWORD style = WS_CHILD | SS_LEFT | SS_NOPREFIX;
  if (label.Visible) style |= WS_VISIBLE;
  CreateSystemWindow(0, L"STATIC", WideText(label.Caption()), style, parent,
                     widgetSet.NextControlId());
  SetFont(font_);
}

void LabelPeer::CaptionChanged() {
  SetWindowTextW(Handle(), WideText(label_.Caption()));
}

TSize LabelPeer::TextExtent(std::u16string_view text) {
  MeasuringDC dc(Handle(), font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  SIZE extent{};
  GetTextExtentPoint32W(dc.get(), reinterpret_cast<const wchar_t*>(text.data()),
                        static_cast<int>(text.size()), &extent);
  // One line of the font, however short the text (an empty caption keeps
  // the label's height).
  return {extent.cx, metrics.tmHeight};
}

}  // namespace vcl::win32
