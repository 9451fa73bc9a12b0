/*
 * Builds the Qt widgets behind panels, labels and buttons and keeps them in step with their
 * controls. Each constructor copies font and look once; later changes arrive through BoundsChanged
 * and CaptionChanged, which push the control's current state to the widget. A button click travels
 * the other way, from the widget to the control.
 */
#include "vcl/qt/control_peers.h"

#include <QFontMetrics>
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
  // The frame is drawn first and the caption over it, inside contentsRect, so the text is centred
  // within the bevel. The caption is read at each paint, so no copy can go stale.
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (panel_.Caption().empty()) return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine,
                     ToQString(panel_.Caption()));
  }

 private:
  const TPanel& panel_;
};

// The frame style also decides the frame's width, and so the contentsRect left for a panel's
// caption.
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

// A control that does not take its parent's colour fills its own background.
void ApplyColor(const TControl& control, QWidget& widget) {
  if (control.ParentColor) return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, ToQColor(control.Color, palette));
  widget.setPalette(palette);
  // A child widget doesn't paint its palette's Window colour by itself; without this the parent
  // would show through.
  widget.setAutoFillBackground(true);
}

}  // namespace

PanelPeer::PanelPeer(TPanel& panel, QWidget* parent)
    : panel_(panel), widget_(std::make_unique<PanelWidget>(panel), parent) {
  widget_->setFont(ToQFont(panel.Font()));
  ApplyBevel(*widget_.get(), panel.BevelOuter);
  ApplyColor(panel, *widget_.get());
  widget_->setFocusPolicy(Qt::NoFocus);
}

void PanelPeer::BoundsChanged() {
  ApplyBounds(panel_, widget_.get());
}

void PanelPeer::CaptionChanged() {
  // PanelWidget keeps no text, so a repaint is enough to show the new caption.
  if (widget_) widget_->update();
}

LabelPeer::LabelPeer(TLabel& label, QWidget* parent)
    : label_(label), widget_(std::make_unique<QLabel>(), parent) {
  widget_->setFont(ToQFont(label.Font()));
  // A caption is text, never markup, whatever characters it holds.
  widget_->setTextFormat(Qt::PlainText);
  widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  widget_->setWordWrap(false);
  widget_->setText(ToQString(label.Caption()));
  ApplyColor(label, *widget_.get());
}

void LabelPeer::BoundsChanged() {
  ApplyBounds(label_, widget_.get());
}

void LabelPeer::CaptionChanged() {
  if (widget_) widget_->setText(ToQString(label_.Caption()));
}

TSize LabelPeer::TextExtent(std::u16string_view text) {
  const QFontMetrics metrics(ToQFont(label_.Font()));
  // The height is the font's line height whatever the text: an empty text measures 0 wide but
  // still one line high.
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

ButtonPeer::ButtonPeer(TButton& button, QWidget* parent)
    : button_(button), widget_(std::make_unique<QPushButton>(), parent) {
  widget_->setFont(ToQFont(button.Font()));
  widget_->setText(ToQString(button.Caption()));
  widget_->setAutoDefault(false);
  widget_->setFocusPolicy(Qt::StrongFocus);
  // The widget is also the connection's context, so the connection ends with it. The lambda holds
  // this peer, which must therefore exist whenever the button can emit a click.
  QObject::connect(widget_.get(), &QPushButton::clicked, widget_.get(),
                   [this] { DispatchUserEvent(button_, [this] { button_.Click(); }); });
}

void ButtonPeer::BoundsChanged() {
  ApplyBounds(button_, widget_.get());
}

void ButtonPeer::CaptionChanged() {
  if (widget_) widget_->setText(ToQString(button_.Caption()));
}

}  // namespace vcl::qt
