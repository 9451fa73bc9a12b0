// Peers of the simple controls: the panel (a QFrame), the label (a QLabel)
// and the button (a QPushButton).
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>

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
  // Must outlive the widget as well as the peer, since the widget reads the caption from it while
  // painting.
  TPanel& panel_;
  NativeWidget<QFrame> widget_;
};

class LabelPeer final : public TControlPeer, public WidgetPeer {
 public:
  LabelPeer(TLabel& label, QWidget* parent);
  void BoundsChanged() override;
  void CaptionChanged() override;
  // Measures with the label's font as it is at the call, not the font the widget was given at
  // construction.
  TSize TextExtent(std::u16string_view text) override;
  QWidget* Widget() const override { return widget_.get(); }

 private:
  TLabel& label_;
  NativeWidget<QLabel> widget_;
};

class ButtonPeer final : public TControlPeer, public WidgetPeer {
 public:
  ButtonPeer(TButton& button, QWidget* parent);
  void BoundsChanged() override;
  void CaptionChanged() override;
  QWidget* Widget() const override { return widget_.get(); }

 private:
  // Clicks are delivered to this control, so it must exist for as long as the widget can be
  // clicked.
  TButton& button_;
  NativeWidget<QPushButton> widget_;
};

}  // namespace vcl::qt
