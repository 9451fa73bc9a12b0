#include "vcl/qt/list_items_model.h"

#include <cstddef>

#include "vcl/display_text.h"
#include "vcl/qt/qt_text.h"

namespace vcl::qt {
namespace {

Qt::Alignment ToQtAlignment(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taLeftJustify:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case TAlignment::taRightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// What a cell draws, and what a screen reader is told it shows: the row's
// text, with any character that would draw nothing, hide part of it or turn
// it around as a visible escape. The row itself keeps the exact text. The
// copy, longer than the text, is written straight into the string the view
// gets.
QString CellText(std::u16string_view text, const DisplayOptions& options) {
  if (!NeedsDisplayCopy(text, options)) return ToQString(text);
  const std::size_t units = DisplayUnits(text, options);
  QString shown(static_cast<qsizetype>(units), Qt::Uninitialized);
  WriteDisplayText(text, {reinterpret_cast<char16_t*>(shown.data()), units}, options);
  return shown;
}

// Views read the alignment roles as an int.
QVariant AlignmentValue(TAlignment alignment) {
  return static_cast<int>(ToQtAlignment(alignment));
}

}  // namespace

ListItemsModel::ListItemsModel(const TListView& listView, const DrawableCharacters& drawable)
    : listView_(listView), rows_(listView.Items().Count()), drawable_(drawable) {}

QModelIndex ListItemsModel::index(int row, int column, const QModelIndex& parent) const {
  // The view asks for one index per row at every refresh; the base's check
  // would ask for the row and column counts through two more virtual calls.
  if (parent.isValid() || row < 0 || column < 0 || row >= rows_ ||
      column >= static_cast<int>(listView_.Columns.size())) {
    return {};
  }
  return createIndex(row, column);
}

int ListItemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ListItemsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(listView_.Columns.size());
}

QVariant ListItemsModel::data(const QModelIndex& index, int role) const {
  // While a refresh refills the list its rows may be fewer than the model's;
  // a row that is not there has no data.
  if (!index.isValid() || index.row() >= listView_.Items().Count() ||
      index.column() >= columnCount()) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
      const std::u16string_view text = listView_.Items()[index.row()].ColumnText(index.column());
      // Only the name is anyone's to choose; the figures are the program's.
      return CellText(text,
                      index.column() == 0 ? NameDisplayOptions(index.row()) : DisplayOptions{});
    }
    case Qt::TextAlignmentRole:
      return AlignmentValue(listView_.Columns[static_cast<std::size_t>(index.column())].Alignment);
    default:
      return {};
  }
}

QVariant ListItemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const TListColumn& column = listView_.Columns[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(column.Caption);
    case Qt::TextAlignmentRole:
      return AlignmentValue(column.Alignment);
    default:
      return {};
  }
}

Qt::ItemFlags ListItemsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Never editable: the list is read-only and its texts belong to the refresh.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

DisplayOptions ListItemsModel::NameDisplayOptions(int row) const {
  return {.drawable = &drawable_,
          .markLookAlikes = listView_.Items().LookAlikes().Marked(static_cast<std::size_t>(row)),
          // The Linux process table hands on a name that is not UTF-8 as its bytes.
          .undecodedBytes = true};
}

void ListItemsModel::ItemsChanged() {
  beginResetModel();
  rows_ = listView_.Items().Count();
  endResetModel();
}

void ListItemsModel::CellChanged(int row, int column) {
  // One cell at a time: a view repaints a one-cell change as that cell, and
  // a change over several cells as its whole viewport.
  const QModelIndex cell = createIndex(row, column);
  emit dataChanged(cell, cell);
}

}  // namespace vcl::qt
