/*
 * A table model that stores just the columns and a row count, and gets cell texts and colours from
 * the cellText and cellColour callbacks. Setting the columns drops the rows to zero, so the row
 * count has to be set after them. Both setters reset the model, which makes attached views read
 * everything again.
 */
#include "app/views/recordpane/FieldListModel.h"

#include "ui/base/QtText.h"

namespace qv::app {

void FieldListModel::setColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  rows_ = 0;
  endResetModel();
}

void FieldListModel::setRowCount(int rows) {
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

int FieldListModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children, so a valid parent gets zero.
  return parent.isValid() ? 0 : rows_;
}

int FieldListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant FieldListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  if (role == Qt::DisplayRole && cellText) return ui::toQString(cellText(index.row(), index.column()));
  if (role == Qt::ForegroundRole && cellColour) return cellColour(index.column());
  return {};
}

QVariant FieldListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
  return ui::toQString(columns_[static_cast<std::size_t>(section)].title);
}

}  // namespace qv::app
