#pragma once
// The rows the Alert Events list shows: every event the host gave, and the indices of those that pass
// the filter. The list asks only for the cells it paints; the "State" of an unread event is red.

#include <QAbstractTableModel>

#include <cstddef>
#include <vector>

#include "app/alertsview/AlertRow.h"

namespace qv::app {

class AlertsModel : public QAbstractTableModel {
 public:
  explicit AlertsModel(QObject* parent) : QAbstractTableModel(parent) {}

  void setAllRows(std::vector<AlertRow> rows) { allRows_ = std::move(rows); }
  void setVisible(std::vector<std::size_t> visible);
  const std::vector<AlertRow>& allRows() const { return allRows_; }
  std::size_t visibleCount() const { return visible_.size(); }
  // Null for a list row outside the visible rows.
  const AlertRow* rowAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<AlertRow> allRows_;
  std::vector<std::size_t> visible_;
};

}  // namespace qv::app
