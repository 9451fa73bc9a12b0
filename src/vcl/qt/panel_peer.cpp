/*
 * Shows a panel as a QFrame with its caption painted over the frame. Font, bevel and colour are
 * applied once, when the peer is constructed, while the caption is read from the model at each
 * paint, so a changed caption needs only a repaint.
 */
#include "vcl/qt/panel_peer.h"

#include <QPaintEvent>
#include <QPainter>
#include <memory>

#include "vcl/qt/appearance.h"
#include "vcl/qt/qt_text.h"

namespace vcl::qt {
namespace {

// A panel shows its caption centred, as the class library's panels do.
class PanelWidget final : public QFrame {
 public:
  explicit PanelWidget(const TPanel& panel) : panel_(panel) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (panel_.Caption().empty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine,
                     ToQString(panel_.Caption()));
  }

 private:
  // Read during painting, so the panel must outlive any paint of this widget.
  const TPanel& panel_;
};

void ApplyBevel(QFrame& frame, TBevelCut bevel) {
  switch (bevel) {
    case TBevelCut::bvNone:
      frame.setFrameStyle(QFrame::NoFrame);
      break;
    case TBevelCut::bvLowered:
      frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
      break;
    case TBevelCut::bvRaised:
      frame.setFrameStyle(QFrame::Panel | QFrame::Raised);
      break;
    case TBevelCut::bvSpace:
      frame.setFrameStyle(QFrame::Panel | QFrame::Plain);
      break;
  }
}

}  // namespace

PanelPeer::PanelPeer(TPanel& panel, QWidget* parent)
    : panel_(panel), widget_(std::make_unique<PanelWidget>(panel), parent) {
  widget_->setFont(ToQFont(panel.Font()));
  ApplyBevel(*widget_.get(), panel.BevelOuter);
  ApplyColor(panel, *widget_.get());
  // CollectTabChain takes only widgets with Qt::TabFocus, so the panel is passed over while the
  // controls inside it are still visited.
  widget_->setFocusPolicy(Qt::NoFocus);
}

void PanelPeer::BoundsChanged() {
  ApplyBounds(panel_, widget_.get());
}

void PanelPeer::CaptionChanged() {
  // The Qt parent may have deleted the widget already.
  if (widget_) widget_->update();
}

}  // namespace vcl::qt
