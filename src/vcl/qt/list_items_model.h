// The Qt item model of a list view's rows. It holds no texts: every request
// reads the row from the list's own TListItems, so there is one copy of the
// texts. It holds the row count the views were last told, so that its rows
// change only inside a reset, however the list's own count goes while a
// refresh refills it. The view learns of a refresh that changes the row
// count through that reset, and of one that keeps it through the cells whose
// text changed.
// A cell's text is the row's as drawn (vcl/display_text.h), for the view and
// for screen readers alike.
#pragma once

#include <QAbstractTableModel>

#include "vcl/comctrls.h"
#include "vcl/display_text.h"

namespace vcl::qt {

class ListItemsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ListItemsModel(const TListView& listView);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The options the name of row `row` is drawn with. Copying a row forms
  // its name with them too, so that what is pasted is what was shown.
  DisplayOptions NameDisplayOptions(int row) const;

  // The row count has changed (an update bracket has closed): the model
  // takes the list's rows inside one reset, and the views read the count and
  // the texts again.
  void ItemsChanged();
  // The text of one cell has changed, the row count has not: the views
  // repaint that cell, and tell screen readers of it.
  void CellChanged(int row, int column);

 private:
  const TListView& listView_;
  int rows_;  // the list's row count as the views know it
};

}  // namespace vcl::qt
