// The label's peer: a QLabel showing the caption as plain text, which also
// measures texts for the label's automatic size.
#pragma once

#include <QLabel>

#include "vcl/qt/native_widget.h"
#include "vcl/qt/widget_peer.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {

class LabelPeer final : public TControlPeer, public WidgetPeer {
 public:
  LabelPeer(TLabel& label, QWidget* parent);
  void BoundsChanged() override;
  void CaptionChanged() override;
  TSize TextExtent(std::u16string_view text) override;
  QWidget* Widget() const override { return widget_.get(); }

 private:
  TLabel& label_;
  NativeWidget<QLabel> widget_;
};

}  // namespace vcl::qt
