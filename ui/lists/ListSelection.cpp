/*
 * Reads a view's selected rows as sorted numbers and selects a single row in code.
 */
#include "ui/lists/ListSelection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace qv::ui {

std::vector<int> selectedListRows(const QAbstractItemView* view) {
  std::vector<int> rows;
  if (view == nullptr || view->selectionModel() == nullptr) return rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows.push_back(index.row());
  // The selection model promises no row order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void selectListRow(QAbstractItemView& view, int row) {
  if (view.model() == nullptr || view.selectionModel() == nullptr) return;
  const QModelIndex index = view.model()->index(row, 0);
  // Rows extends the selection from column 0 to the whole row, and selectedRows reports only rows
  // selected in full.
  view.selectionModel()->setCurrentIndex(index,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view.scrollTo(index);
}

}  // namespace qv::ui
