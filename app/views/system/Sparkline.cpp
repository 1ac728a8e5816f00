#include "app/views/system/Sparkline.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>

#include "os/statistics/SampleRing.h"

namespace qv::app {

namespace {

bool sparklineFits(const QRect& rect) {
  return rect.width() > 7 && rect.height() > 3;
}

}  // namespace

std::vector<QPoint> sparklinePoints(const QRect& rect, const SampleRing& history, double scale) {
  std::vector<QPoint> points;
  const std::size_t n = history.size();
  if (!sparklineFits(rect) || n < 2 || !(scale > 0)) return points;
  const int right = rect.left() + rect.width();
  const int bottom = rect.top() + rect.height();
  const double span = static_cast<double>(rect.width() - 1);
  const double steps = static_cast<double>(std::max<std::size_t>(history.capacity(), 2) - 1);
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = (right - 1) - static_cast<double>(n - 1 - i) * span / steps;
    const double share = std::clamp(history.at(i) / scale, 0.0, 1.0);
    const double y = (bottom - 1) - (rect.height() - 2) * share;
    points.emplace_back(static_cast<int>(x), static_cast<int>(y));
  }
  return points;
}

void drawSparkline(QPainter& painter, const QRect& rect, const SampleRing& history, double scale,
                   const QColor& lineColour, const QColor& baselineColour, int penWidth) {
  if (!sparklineFits(rect)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int bottom = rect.top() + rect.height();
  painter.setPen(QPen(baselineColour, 1));
  painter.drawLine(rect.left(), bottom - 1, rect.left() + rect.width() - 1, bottom - 1);
  const std::vector<QPoint> points = sparklinePoints(rect, history, scale);
  if (!points.empty()) {
    painter.setPen(QPen(lineColour, std::max(1, penWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
  painter.restore();
}

}  // namespace qv::app
