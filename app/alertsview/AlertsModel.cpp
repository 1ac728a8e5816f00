/*
 * Serves alert events to a Qt table through two steps: a list row picks an index, and the index
 * picks the event. Filtering replaces only the indices, so the events need not be copied or moved.
 * `setAllRows` tells the attached views nothing, so `setVisible` has to follow it with new indices
 * and a model reset. Cell texts are made when the view asks for them.
 */
#include "app/alertsview/AlertsModel.h"

#include "app/alertsview/AlertRowText.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr const char16_t* kAlertHeaders[] = {u"Time", u"Alert", u"File", u"Matches", u"Offset", u"State"};
constexpr int kAlertColumnCount = static_cast<int>(AlertColumn::Count);

bool rightAligned(int column) {
  return column == static_cast<int>(AlertColumn::Matches) || column == static_cast<int>(AlertColumn::Offset);
}

}  // namespace

void AlertsModel::setVisible(std::vector<std::size_t> visible) {
  beginResetModel();
  visible_ = std::move(visible);
  endResetModel();
}

// With `visible_` holding {0, 3}, list row 1 is event 3 and list row 2 gives null.
const AlertRow* AlertsModel::rowAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= visible_.size()) return nullptr;
  const std::size_t index = visible_[static_cast<std::size_t>(row)];
  // Between `setAllRows` and `setVisible` the indices still belong to the former events and can
  // lie past the end of a shorter list.
  return index < allRows_.size() ? &allRows_[index] : nullptr;
}

int AlertsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int AlertsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kAlertColumnCount;
}

QVariant AlertsModel::data(const QModelIndex& index, int role) const {
  const AlertRow* row = rowAt(index.row());
  if (row == nullptr || index.column() < 0 || index.column() >= kAlertColumnCount) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ui::toQString(alertCellText(*row, static_cast<AlertColumn>(index.column())));
    case Qt::TextAlignmentRole:
      return rightAligned(index.column()) ? QVariant(int{Qt::AlignRight | Qt::AlignVCenter}) : QVariant();
    case Qt::ForegroundRole:
      // A selected row is painted in the selection's text colour whatever is given here.
      if (index.column() == static_cast<int>(AlertColumn::State) && row->unread)
        return ui::currentTheme().error;
      return {};
    case Qt::ToolTipRole:
      // The cell shows only the file name, so the tooltip gives the full path.
      if (index.column() == static_cast<int>(AlertColumn::File)) return ui::toQString(row->path);
      return {};
    default:
      return {};
  }
}

QVariant AlertsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kAlertColumnCount) return {};
  if (role == Qt::DisplayRole) return ui::toQString(kAlertHeaders[section]);
  if (role == Qt::TextAlignmentRole && rightAligned(section)) return int{Qt::AlignRight | Qt::AlignVCenter};
  return {};
}

}  // namespace qv::app
