#include "vcl/stdctrls.h"

#include "vcl/property_readers.h"

namespace vcl {

void TLabel::SetCaption(std::u16string_view caption) {
  if (caption == caption_) return;
  // Sized for the new text before its window shows it: a window may draw
  // its new text there and then (a Win32 static does), and when it then
  // grows, only the strip it gained is painted again.
  AdjustSize(caption);
  ChangeCaption(caption_, caption);
}

void TLabel::AdjustSize(std::u16string_view caption) {
  if (!AutoSize || Peer() == nullptr) return;
  const TSize extent = Peer()->TextExtent(caption);
  SetBounds(Left(), Top(), extent.cx, extent.cy);
}

bool TLabel::ReadProperty(std::string_view path, const FormValue& value) {
  static constexpr PropertyEntry<TLabel> kProperties[] = {
      {"Caption", StoreField<&TLabel::caption_, FormString>},
      {"AutoSize", StoreField<&TLabel::AutoSize, FormBoolean>},
  };
  return ReadTableProperty(kProperties, *this, path, value) || TControl::ReadProperty(path, value);
}

void TButton::SetCaption(std::u16string_view caption) {
  ChangeCaption(caption_, caption);
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

bool TButton::ReadProperty(std::string_view path, const FormValue& value) {
  static constexpr PropertyEntry<TButton> kProperties[] = {
      {"Caption", StoreField<&TButton::caption_, FormString>},
  };
  return ReadTableProperty(kProperties, *this, path, value) ||
         TWinControl::ReadProperty(path, value);
}

void TPanel::SetCaption(std::u16string_view caption) {
  ChangeCaption(caption_, caption);
}

bool TPanel::ReadProperty(std::string_view path, const FormValue& value) {
  static constexpr PropertyEntry<TPanel> kProperties[] = {
      {"Caption", StoreField<&TPanel::caption_, FormString>},
      {"BevelInner", StoreField<&TPanel::BevelInner, FormBevelCut>},
      {"BevelOuter", StoreField<&TPanel::BevelOuter, FormBevelCut>},
  };
  return ReadTableProperty(kProperties, *this, path, value) ||
         TWinControl::ReadProperty(path, value);
}

}  // namespace vcl
