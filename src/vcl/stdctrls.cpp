#include "vcl/stdctrls.h"

#include "vcl/property_readers.h"

namespace vcl {

void TLabel::SetCaption(std::u16string_view caption) {
  if (caption == caption_) return;
  caption_.assign(caption);
  if (Peer() != nullptr) Peer()->CaptionChanged();
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!AutoSize || Peer() == nullptr) return;
  const TSize extent = Peer()->TextExtent(caption_);
  SetBounds(Left(), Top(), extent.cx, extent.cy);
}

bool TLabel::ReadProperty(std::string_view path, const FormValue& value) {
  if (path == "Caption") {
    caption_ = FormString(value);
    return true;
  }
  if (path == "AutoSize") {
    AutoSize = FormBoolean(value);
    return true;
  }
  return TControl::ReadProperty(path, value);
}

void TButton::SetCaption(std::u16string_view caption) {
  if (caption == caption_) return;
  caption_.assign(caption);
  if (Peer() != nullptr) Peer()->CaptionChanged();
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

bool TButton::ReadProperty(std::string_view path, const FormValue& value) {
  if (path == "Caption") {
    caption_ = FormString(value);
    return true;
  }
  return TWinControl::ReadProperty(path, value);
}

void TPanel::SetCaption(std::u16string_view caption) {
  if (caption == caption_) return;
  caption_.assign(caption);
  if (Peer() != nullptr) Peer()->CaptionChanged();
}

bool TPanel::ReadProperty(std::string_view path, const FormValue& value) {
  if (path == "Caption") {
    caption_ = FormString(value);
    return true;
  }
  if (path == "BevelInner") {
    BevelInner = FormBevelCut(value);
    return true;
  }
  if (path == "BevelOuter") {
    BevelOuter = FormBevelCut(value);
    return true;
  }
  return TWinControl::ReadProperty(path, value);
}

}  // namespace vcl
