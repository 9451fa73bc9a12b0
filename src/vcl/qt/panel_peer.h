// The panel's peer: a QFrame with the model's outer bevel and a centred
// caption.
#pragma once

#include <QFrame>

#include "vcl/qt/native_widget.h"
#include "vcl/qt/widget_peer.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {

class PanelPeer final : public TControlPeer, public WidgetPeer {
 public:
  PanelPeer(TPanel& panel, QWidget* parent);
  void BoundsChanged() override;
  void CaptionChanged() override;
  QWidget* Widget() const override { return widget_.get(); }

 private:
  TPanel& panel_;
  NativeWidget<QFrame> widget_;
};

}  // namespace vcl::qt
