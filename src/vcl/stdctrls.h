// Labels, buttons and the panel.
#pragma once

#include <functional>

#include "vcl/controls.h"

namespace vcl {

// An event handler: receives the component that raised it.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

// A static text. With AutoSize (the default) it sizes itself to its caption.
class TLabel : public TControl {
 public:
  using TControl::TControl;
  std::string_view ClassName() const override { return "TLabel"; }

  const String& Caption() const { return caption_; }
  void SetCaption(std::u16string_view caption);
  bool AutoSize = true;

  bool ReadProperty(std::string_view path, const FormValue& value) override;

 protected:
  void PeerAttached() override { AdjustSize(caption_); }

 private:
  // With AutoSize, sizes the label to fit `caption`.
  void AdjustSize(std::u16string_view caption);
  String caption_;
};

class TButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string_view ClassName() const override { return "TButton"; }

  const String& Caption() const { return caption_; }
  void SetCaption(std::u16string_view caption);
  TNotifyEvent OnClick;

  // Fires OnClick. Peers call it for the user's click, through
  // TApplication::Dispatch so that an error reaches the error report.
  void Click();

  bool ReadProperty(std::string_view path, const FormValue& value) override;

 private:
  String caption_;
};

class TPanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string_view ClassName() const override { return "TPanel"; }

  const String& Caption() const { return caption_; }
  void SetCaption(std::u16string_view caption);
  TBevelCut BevelInner = TBevelCut::bvNone;
  TBevelCut BevelOuter = TBevelCut::bvRaised;

  bool ReadProperty(std::string_view path, const FormValue& value) override;

 private:
  String caption_;
};

}  // namespace vcl
