/*
 * Converts stored values to control properties, keeps bounds and parent links, and lays out
 * aligned children. SetBounds on a container runs AlignControls, which calls SetBounds on the
 * children, so a resize travels down the tree. Bounds read from a form description go straight
 * into the fields, with no layout and no word to the peer. Model fields change before the peer is
 * notified, since it reads the new values back from the control.
 */
#include "vcl/controls.h"

#include <algorithm>

#include "vcl/property_readers.h"

namespace vcl {

TAlign FormAlign(const FormValue& value) {
  return FormEnum<TAlign>(value, {{"alNone", TAlign::alNone},
                                  {"alTop", TAlign::alTop},
                                  {"alBottom", TAlign::alBottom},
                                  {"alLeft", TAlign::alLeft},
                                  {"alRight", TAlign::alRight},
                                  {"alClient", TAlign::alClient}});
}

TBevelCut FormBevelCut(const FormValue& value) {
  return FormEnum<TBevelCut>(value, {{"bvNone", TBevelCut::bvNone},
                                     {"bvLowered", TBevelCut::bvLowered},
                                     {"bvRaised", TBevelCut::bvRaised},
                                     {"bvSpace", TBevelCut::bvSpace}});
}

TAlignment FormAlignment(const FormValue& value) {
  return FormEnum<TAlignment>(value, {{"taLeftJustify", TAlignment::taLeftJustify},
                                      {"taRightJustify", TAlignment::taRightJustify},
                                      {"taCenter", TAlignment::taCenter}});
}

TColor FormColor(const FormValue& value) {
  if (value.kind == FormValue::Kind::Integer) {
    // A number must fit in 0x00BBGGRR, so 255 is pure red; system colours, which have the high
    // byte set, are accepted here only by name.
    if (value.integer < 0 || value.integer > 0xFFFFFF) throw EReadError(u"colour out of range");
    return static_cast<TColor>(value.integer);
  }
  return FormEnum<TColor>(
      value, {{"clBtnFace", clBtnFace}, {"clWindowText", clWindowText}, {"clWindow", clWindow}});
}

TControl::~TControl() {
  SetParent(nullptr);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Ends the round trip when a backend sends back bounds the model already has. It also skips the
  // layout, so after changing a child's Align or Visible, call AlignControls directly.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Children and their peers are moved before this control's own peer is told.
  if (auto* container = dynamic_cast<TWinControl*>(this)) container->AlignControls();
  if (peer_) peer_->BoundsChanged();
}

// Changes only the parent link, not the owner, and runs no layout. The control goes last in the
// new parent's list, which settles ties in tab order and alignment.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) std::erase(parent_->controls_, this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->controls_.push_back(this);
}

TControl& TControl::TopParent() {
  TControl* control = this;
  while (control->parent_ != nullptr) control = control->parent_;
  return *control;
}

const TFont& TControl::Font() {
  static const TFont kDefaultFont;
  const TFont* font = TopParent().FontForControls();
  return font != nullptr ? *font : kDefaultFont;
}

void TControl::SetPeer(std::unique_ptr<TControlPeer> peer) {
  // Stored before the hook runs, so PeerAttached can already reach it through Peer(). Passing null
  // detaches the peer without calling the hook.
  peer_ = std::move(peer);
  if (peer_) PeerAttached();
}

bool TControl::ChangeCaption(String& caption, std::u16string_view text) {
  if (text == caption) return false;
  caption.assign(text);
  if (peer_) peer_->CaptionChanged();
  return true;
}

bool TControl::ReadProperty(std::string_view path, const FormValue& value) {
  static constexpr PropertyEntry<TControl> kProperties[] = {
      {"Left", StoreField<&TControl::left_, FormInteger>},
      {"Top", StoreField<&TControl::top_, FormInteger>},
      {"Width", StoreField<&TControl::width_, FormInteger>},
      {"Height", StoreField<&TControl::height_, FormInteger>},
      {"Align", StoreField<&TControl::Align, FormAlign>},
      {"TabOrder", StoreField<&TControl::TabOrder, FormInteger>},
      {"Visible", StoreField<&TControl::Visible, FormBoolean>},
      {"Color",
       [](TControl& control, const FormValue& color) {
         control.Color = FormColor(color);
         // An explicit colour would otherwise still be marked as taken from the parent.
         control.ParentColor = false;
       }},
      {"ParentColor", StoreField<&TControl::ParentColor, FormBoolean>},
  };
  return ReadTableProperty(kProperties, *this, path, value) ||
         TComponent::ReadProperty(path, value);
}

std::vector<TControl*> TWinControl::TabOrderedControls() const {
  std::vector<TControl*> ordered = controls_;
  // Unnumbered controls (-1) follow the numbered ones.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    const auto key = [](const TControl* c) {
      // As unsigned, -1 becomes the largest key: tab orders 2, -1, 0 sort as 0, 2, -1, where a
      // signed compare would put -1 first.
      return c->TabOrder < 0 ? static_cast<unsigned>(-1) : static_cast<unsigned>(c->TabOrder);
    };
    return key(a) < key(b);
  });
  return ordered;
}

void TWinControl::AlignControls() {
  // The area still free; each strip placed below cuts its share off one side, so the order of the
  // loops decides which strips get the corners.
  TRect rest = ClientRect();
  const auto aligned = [&](TAlign align) {
    std::vector<TControl*> result;
    for (TControl* control : controls_) {
      if (control->Align == align && control->Visible) result.push_back(control);
    }
    // Strips stack in the order of their positions, as laid out at design.
    std::stable_sort(result.begin(), result.end(), [align](const TControl* a, const TControl* b) {
      switch (align) {
        case TAlign::alTop:
          return a->Top() < b->Top();
        // Bottom and right strips compare far edges, largest first: of strips ending at 300 and
        // 280, the one at 300 is placed first and stays outermost.
        case TAlign::alBottom:
          return a->Top() + a->Height() > b->Top() + b->Height();
        case TAlign::alLeft:
          return a->Left() < b->Left();
        case TAlign::alRight:
          return a->Left() + a->Width() > b->Left() + b->Width();
        default:
          return false;
      }
    });
    return result;
  };
  for (TControl* c : aligned(TAlign::alTop)) {
    // Only the room that is left is taken off, so the free height does not drop below zero here.
    // With 20 left, a strip 50 high keeps its 50 and overhangs, but rest.Top moves by 20; keeping
    // its height lets it show whole once the parent grows.
    const int height = std::min(c->Height(), std::max(0, rest.Height()));
    c->SetBounds(rest.Left, rest.Top, rest.Width(), c->Height());
    rest.Top += height;
  }
  for (TControl* c : aligned(TAlign::alBottom)) {
    const int height = std::min(c->Height(), std::max(0, rest.Height()));
    c->SetBounds(rest.Left, rest.Bottom - c->Height(), rest.Width(), c->Height());
    rest.Bottom -= height;
  }
  // Side strips come after the top and bottom ones and so fit between them: in a client area 100
  // high with a top strip of 30 and a bottom one of 20, they start at 30 and are 50 high.
  for (TControl* c : aligned(TAlign::alLeft)) {
    const int width = std::min(c->Width(), std::max(0, rest.Width()));
    c->SetBounds(rest.Left, rest.Top, c->Width(), rest.Height());
    rest.Left += width;
  }
  for (TControl* c : aligned(TAlign::alRight)) {
    const int width = std::min(c->Width(), std::max(0, rest.Width()));
    c->SetBounds(rest.Right - c->Width(), rest.Top, c->Width(), rest.Height());
    rest.Right -= width;
  }
  // The free area is not reduced here, so several visible alClient controls all get the same
  // bounds.
  for (TControl* c : aligned(TAlign::alClient)) {
    c->SetBounds(rest.Left, rest.Top, std::max(0, rest.Width()), std::max(0, rest.Height()));
  }
}

}  // namespace vcl
