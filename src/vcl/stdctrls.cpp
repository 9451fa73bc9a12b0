#include "vcl/stdctrls.h"

#include "vcl/property_readers.h"

namespace vcl {

void TLabel::SetCaption(std::u16string_view caption) {
  if (ChangeCaption(caption_, caption)) AdjustSize();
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
  ChangeCaption(caption_, caption);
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
  ChangeCaption(caption_, caption);
}

bool TPanel::ReadProperty(std::string_view path, const FormValue& value) {
  if (path == "Caption") {
    caption_ = FormString(value);
    return true;
  }
  if (ReadBevels(path, value, BevelInner, BevelOuter)) return true;
  return TWinControl::ReadProperty(path, value);
}

}  // namespace vcl
