/*
 * Paints the sparkline cell and leaves the other columns to the base delegate. paint() takes the
 * row and the time from the model but asks the metric service for the history on each call, so the
 * line ends at the model's time, not at the moment of painting. It first finds the value range
 * over all buckets, lets metricValueAxis make an axis of it, and then gathers the line in one path
 * while failure marks are filled directly.
 */
#include "app/metricspanel/MetricsSparklineDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/metricspanel/MetricsPanelModel.h"
#include "app/views/metrics/MetricValueAxis.h"
#include "metrics/service/MetricService.h"
#include "ui/theme/Theme.h"

namespace qv::app {

void MetricsSparklineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const ui::Theme& theme = ui::currentTheme();
  if (index.column() != MetricsPanelModel::Sparkline) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The base class does not paint this column, so the background is filled here. It comes before
  // the early returns, which then leave an empty cell in the right colour.
  painter->fillRect(option.rect, selected ? theme.selection : option.palette.base().color());
  MetricService* service = service_ ? service_() : nullptr;
  const auto& rows = model_.rows();
  if (service == nullptr || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows.size()) return;
  const MetricsPanelRow& row = rows[static_cast<std::size_t>(index.row())];
  const QRect cell = option.rect.adjusted(theme.scale(4), theme.scale(3), -theme.scale(4), -theme.scale(3));
  // Also keeps a negative width from reaching the unsigned cast below.
  if (cell.width() <= 2) return;
  const std::int64_t now = model_.now();
  // One bucket per pixel: a cell 300 pixels wide splits the five minutes into 300 buckets of one
  // second.
  const std::vector<MetricBucket> buckets = service->buckets(
      row.info.definition.key, now - kPanelStatisticsTicks, now, static_cast<std::uint32_t>(cell.width()));
  double lo = 0;
  double hi = 0;
  bool any = false;
  // Buckets without a value must not pull the range towards 0; lo and hi mean something only once
  // any is set.
  for (const MetricBucket& bucket : buckets) {
    if (!bucket.hasValue) continue;
    lo = any ? std::min(lo, bucket.minimum) : bucket.minimum;
    hi = any ? std::max(hi, bucket.maximum) : bucket.maximum;
    any = true;
  }
  const MetricAxis axis = metricValueAxis(row.info.definition.unit, lo, hi, any, false, 4);
  const double range = axis.top - axis.bottom;
  const double top = cell.top();
  const double bottom = cell.bottom();
  // Keeps the line inside the cell: with top 0 and bottom 20, the axis bottom lands on 20 - 0 - 2
  // = 18 and the axis top on 20 - 17 - 2 = 1. An axis without a range puts all values on the lower
  // line.
  const auto yOf = [&](double v) {
    const double fraction = range > 0 ? (v - axis.bottom) / range : 0;
    return bottom - std::round((bottom - top - 3) * fraction) - 2;
  };
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(selected ? theme.selectionText : theme.accent);
  pen.setWidth(std::max(1, theme.scale(1)));
  painter->setPen(pen);
  QPainterPath path;
  bool connect = false;
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    const MetricBucket& bucket = buckets[i];
    const double x = cell.left() + static_cast<double>(i);
    if (bucket.hasValue) {
      const double y = yOf(bucket.last);
      if (connect && !bucket.breakBefore) {
        path.lineTo(x, y);
      } else {
        path.moveTo(x, y);
      }
      // The stroke shares the path with the line, so the pen has to return to the last value for
      // the next lineTo to start there.
      if (bucket.minimum < bucket.maximum) {
        path.moveTo(x, yOf(bucket.minimum));
        path.lineTo(x, yOf(bucket.maximum));
        path.moveTo(x, y);
      }
      // A bucket without samples, or one that is warming up, leaves this flag alone, so the line
      // runs across it. Failed samples clear it below and interrupt the line.
      connect = !bucket.breakAfter;
    } else if (bucket.samples > 0 && bucket.worst != MetricQuality::WarmingUp) {
      // QRect::bottom() is the last pixel row inside the cell, hence the + 1: bottom 20 and a
      // height of 2 cover rows 19 and 20.
      painter->fillRect(QRectF(x, bottom - theme.scale(2) + 1, 1, theme.scale(2)), theme.error);
      connect = false;
    }
  }
  painter->drawPath(path);
  painter->restore();
}

}  // namespace qv::app
