#include "vcl/qt/list_cell_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>
#include <optional>
#include <utility>

namespace vcl::qt {
namespace {

// Laid out on lines `lineWidth` wide, keeping the shaped glyphs for drawing
// (by default a layout drops them at endLayout and shapes again to draw).
void LayOut(QTextLayout& layout, const QTextOption& option, int lineWidth) {
  layout.setCacheEnabled(true);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(lineWidth);
  }
  layout.endLayout();
}

// Clips a painter to a cell for as long as it lives.
class CellClip {
 public:
  CellClip(QPainter& painter, const QRect& cell) : painter_(painter) {
    painter_.save();
    painter_.setClipRect(cell, Qt::IntersectClip);
  }
  CellClip(const CellClip&) = delete;
  CellClip& operator=(const CellClip&) = delete;
  ~CellClip() { painter_.restore(); }

 private:
  QPainter& painter_;
};

}  // namespace

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // Nothing a cell draws lands outside it: marks stacked on a letter would
  // rise over the rows above.
  const CellClip clip(*painter, option.rect);
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // Icons, check boxes and wrapped text, which the list never has, are left
  // to the style, and so are a focus frame and a selection that cover only
  // the text (the list selects whole rows), since they follow its size.
  constexpr QStyleOptionViewItem::ViewItemFeatures kStyleOnly =
      QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
      QStyleOptionViewItem::WrapText;
  const bool selectedText =
      (cell.state & QStyle::State_Selected) != 0 && !cell.showDecorationSelected;
  if ((cell.features & kStyleOnly) != 0 || (cell.state & QStyle::State_HasFocus) != 0 ||
      selectedText) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }

  // The style draws the cell without its text: the background and the
  // selection.
  const QString text = std::exchange(cell.text, QString());
  cell.features &= ~QStyleOptionViewItem::HasDisplay;
  const QWidget* widget = cell.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  if (text.isEmpty()) {
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    return;
  }

  // The text placed as QCommonStyle places a cell's only content: its
  // rectangle is the text's size and the focus frame's margins, aligned in
  // the cell and cut to it; the text is laid out on one line as wide as
  // that rectangle, within the margins, elided when it is wider, and drawn
  // at the height its whole line takes. The one line laid out here serves
  // to measure and to draw.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  QTextOption textOption;
  textOption.setWrapMode(QTextOption::ManualWrap);
  textOption.setTextDirection(cell.direction);
  textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
  QTextLayout whole(text, cell.font);
  whole.setCacheEnabled(true);
  whole.setTextOption(textOption);
  whole.beginLayout();
  QTextLine line = whole.createLine();
  line.setLineWidth(cell.rect.width());
  const qreal naturalWidth = line.naturalTextWidth();
  const QSize textSize =
      QSize(qCeil(naturalWidth) + 2 * margin, qCeil(line.height())).boundedTo(cell.rect.size());
  const QRect textRect =
      QStyle::alignedRect(cell.direction, cell.displayAlignment, textSize, cell.rect)
          .adjusted(margin, 0, -margin, 0);
  line.setLineWidth(textRect.width());
  const bool oneLine = !whole.createLine().isValid();
  whole.endLayout();
  if (!oneLine) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QRect wholeRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                              whole.boundingRect().size().toSize(), textRect);
  std::optional<QTextLayout> elided;
  if (naturalWidth > textRect.width()) {
    elided.emplace(QFontMetrics(cell.font).elidedText(text, cell.textElideMode, textRect.width()),
                   cell.font);
    LayOut(*elided, textOption, textRect.width());
  }

  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  QPalette::ColorGroup group =
      (cell.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && (cell.state & QStyle::State_Active) == 0) {
    group = QPalette::Inactive;
  }
  const QPen pen = painter->pen();
  painter->setPen(cell.palette.color(group, (cell.state & QStyle::State_Selected) != 0
                                                ? QPalette::HighlightedText
                                                : QPalette::Text));
  (elided ? *elided : whole).draw(painter, QPointF(textRect.x(), wholeRect.top()));
  painter->setPen(pen);
}

}  // namespace vcl::qt
