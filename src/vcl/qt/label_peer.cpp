/*
 * Shows a label's caption in a QLabel and measures texts for it. The constructor sets font, colour
 * and layout once, while bounds and caption are passed on again at each change.
 */
#include "vcl/qt/label_peer.h"

#include <QFontMetrics>
#include <memory>

#include "vcl/qt/appearance.h"
#include "vcl/qt/qt_text.h"

namespace vcl::qt {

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
  // Built from the label's font rather than the widget's, so measuring works even without a
  // widget.
  const QFontMetrics metrics(ToQFont(label_.Font()));
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

}  // namespace vcl::qt
