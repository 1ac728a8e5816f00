#pragma once
// Paints the last five minutes of a METRICS panel row in its cell: one bucket of the metric service
// per pixel column, the line through the last values with a stroke from minimum to maximum, and a
// red mark under columns that hold only failed samples.

#include <QStyledItemDelegate>

#include <functional>

namespace qv {
class MetricService;
}

namespace qv::app {

class MetricsPanelModel;

class MetricsSparklineDelegate : public QStyledItemDelegate {
 public:
  MetricsSparklineDelegate(const MetricsPanelModel& model, std::function<MetricService*()> service,
                           QObject* parent)
      : QStyledItemDelegate(parent), model_(model), service_(std::move(service)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const MetricsPanelModel& model_;
  std::function<MetricService*()> service_;
};

}  // namespace qv::app
