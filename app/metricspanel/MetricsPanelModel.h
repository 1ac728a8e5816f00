#pragma once
// The METRICS panel's table: its rows as eight columns (metric, now, min, avg, max, state, who
// collects it, and the sparkline column, which the delegate paints), with the muted and error colours
// of stopped and failing rows and a tooltip that names the counter.

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

#include "app/metricspanel/MetricsPanelRows.h"

namespace qv::app {

class MetricsPanelModel : public QAbstractTableModel {
 public:
  enum Column { Metric = 0, Now, Min, Avg, Max, State, CollectedFor, Sparkline, ColumnCount };

  explicit MetricsPanelModel(QObject* parent) : QAbstractTableModel(parent) {}

  // `now` is the panel's time (the pause time while paused); `live` false shows no staleness.
  void setRows(std::vector<MetricsPanelRow> rows, std::int64_t now, bool live, std::uint8_t nameDisplay);
  const std::vector<MetricsPanelRow>& rows() const { return rows_; }
  std::int64_t now() const { return now_; }

  std::u16string cellText(int row, int column) const;
  std::u16string labelOf(const MetricsPanelRow& row) const;
  std::u16string tooltipOf(const MetricsPanelRow& row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<MetricsPanelRow> rows_;
  std::int64_t now_ = 0;
  bool live_ = true;
  std::uint8_t nameDisplay_ = 0;
};

}  // namespace qv::app
