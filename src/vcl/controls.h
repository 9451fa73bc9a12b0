// Controls: bounds, alignment inside a parent, fonts and colours, and the
// peer through which a platform backend shows a control.
//
// The control objects are the model: they hold every property and do the
// layout. A backend attaches one peer per control and only mirrors what the
// model says; what the user does to a native window (resize, click) comes
// back into the model through the control's methods.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "vcl/classes.h"

namespace vcl {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// A colour: either 0x00BBGGRR, or a system colour (0xFF000000 | index, the
// index being the platform's system colour number).
using TColor = std::uint32_t;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr bool IsSystemColor(TColor c) {
  return (c & 0xFF000000) == 0xFF000000;
}
inline constexpr int SystemColorIndex(TColor c) {
  return static_cast<int>(c & 0xFF);
}

inline constexpr int kDefaultCharset = 1;     // DEFAULT_CHARSET in a form description
inline constexpr int kShiftJisCharset = 128;  // SHIFTJIS_CHARSET

struct TFont {
  String Name = u"Tahoma";
  int Charset = kDefaultCharset;
  int Height = -11;  // negative: character height in pixels, without internal leading
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// These values as a form description writes them (alClient, clBtnFace or a
// number, ...); they throw EReadError on anything else.
TAlign FormAlign(const FormValue& value);
TBevelCut FormBevelCut(const FormValue& value);
TAlignment FormAlignment(const FormValue& value);
TColor FormColor(const FormValue& value);

class TControl;
class TWinControl;

// What a backend implements for one control. Every notification is called
// after the model has changed; the peer reads the new values from the
// control.
class TControlPeer {
 public:
  virtual ~TControlPeer() = default;
  virtual void BoundsChanged() {}
  virtual void CaptionChanged() {}
  // The size the control's caption needs in its font (labels that size
  // themselves ask for it).
  virtual TSize TextExtent(std::u16string_view /*text*/) { return {}; }
};

class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  // Moves and sizes the control, realigns its children, and tells the peer.
  void SetBounds(int left, int top, int width, int height);

  TAlign Align = TAlign::alNone;
  bool Visible = true;
  int TabOrder = -1;  // -1: not set; the reader numbers unset ones in creation order
  TColor Color = clBtnFace;
  bool ParentColor = true;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  // The control at the top of this one's parent chain (the form it lives
  // on), or this control when it has no parent.
  TControl& TopParent();
  // The font the control shows: every control takes the font its top
  // parent gives (a form gives its own), or the default font.
  const TFont& Font();

  TControlPeer* Peer() const { return peer_.get(); }
  // Attaches the backend's peer (replacing any earlier one).
  void SetPeer(std::unique_ptr<TControlPeer> peer);

  bool ReadProperty(std::string_view path, const FormValue& value) override;

 protected:
  // Called once a peer is attached, so the control can ask it for sizes.
  virtual void PeerAttached() {}
  // The font this control gives the controls on it when it is at the top
  // of their parent chain; null when it gives none.
  virtual const TFont* FontForControls() const { return nullptr; }
  // Sets a caption field and tells the peer; false when it was unchanged.
  bool ChangeCaption(String& caption, std::u16string_view text);

 private:
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TWinControl* parent_ = nullptr;
  std::unique_ptr<TControlPeer> peer_;
};

// A control that holds other controls and lays out the aligned ones.
class TWinControl : public TControl {
 public:
  using TControl::TControl;

  // Children in the order they were parented.
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Children sorted by TabOrder (ties keep their parenting order).
  std::vector<TControl*> TabOrderedControls() const;

  // The area children are laid out in, in this control's coordinates.
  virtual TRect ClientRect() const { return {0, 0, Width(), Height()}; }
  // Places the aligned children: alTop/alBottom strips, then alLeft/alRight,
  // then alClient takes what is left. Controls with alNone keep their bounds.
  void AlignControls();

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

}  // namespace vcl
