#include "app/views/metrics/MetricStrokeLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::app {
namespace {

// Whole pixels of a coordinate, without a library call per use: strokes ask for four per column.
int floorToInt(double value) {
  const int truncated = static_cast<int>(value);
  return truncated - (value < truncated ? 1 : 0);
}

int ceilToInt(double value) {
  const int truncated = static_cast<int>(value);
  return truncated + (value > truncated ? 1 : 0);
}

}  // namespace

void MetricStrokeLayer::draw(QPainter& painter, const QRectF& area, double ratio,
                             const std::vector<QLineF>& lines, const QColor& color, double width) {
  clear();
  if (lines.empty() || area.isEmpty()) return;
  // Whole device pixels over the area, so the layer is put down without scaling.
  const int left = static_cast<int>(std::floor(area.left() * ratio));
  const int top = static_cast<int>(std::floor(area.top() * ratio));
  const int right = static_cast<int>(std::ceil(area.right() * ratio));
  const int bottom = static_cast<int>(std::ceil(area.bottom() * ratio));
  const QSize size(std::max(1, right - left), std::max(1, bottom - top));
  if (layer_.width() < size.width() || layer_.height() < size.height()) {
    layer_ = QImage(size.expandedTo(layer_.size()), QImage::Format_ARGB32_Premultiplied);
    layer_.fill(Qt::transparent);
    columnTop_.assign(static_cast<std::size_t>(layer_.width()), std::numeric_limits<int>::max());
    columnBottom_.assign(static_cast<std::size_t>(layer_.width()), -1);
  }
  pixels_ = reinterpret_cast<QRgb*>(layer_.bits());
  stride_ = layer_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  // Strokes are cut at the area's edges: the layer's pixels beyond it are never written.
  extent_ = size;
  const QRgb pixel = qPremultiply(color.rgba());
  const double half = width * ratio / 2;
  for (const QLineF& line : lines) {
    const QPointF a(line.x1() * ratio - left, line.y1() * ratio - top);
    const QPointF b(line.x2() * ratio - left, line.y2() * ratio - top);
    strokeLine(a, b, half, pixel);
  }
  if (firstColumn_ > lastColumn_) return;
  int firstRow = std::numeric_limits<int>::max();
  int lastRow = -1;
  for (int column = firstColumn_; column <= lastColumn_; ++column) {
    firstRow = std::min(firstRow, columnTop_[static_cast<std::size_t>(column)]);
    lastRow = std::max(lastRow, columnBottom_[static_cast<std::size_t>(column)]);
  }
  const QRect touched(QPoint(firstColumn_, firstRow), QPoint(lastColumn_, lastRow));
  const QRectF target((left + touched.left()) / ratio, (top + touched.top()) / ratio, touched.width() / ratio,
                      touched.height() / ratio);
  painter.drawImage(target, layer_, QRectF(touched));
}

void MetricStrokeLayer::clear() {
  // Only the pixels the last strokes covered are cleared: most of a lane stays empty.
  for (int column = firstColumn_; column <= lastColumn_; ++column) {
    int& top = columnTop_[static_cast<std::size_t>(column)];
    int& bottom = columnBottom_[static_cast<std::size_t>(column)];
    QRgb* at = pixels_ + top * stride_ + column;
    for (int y = top; y <= bottom; ++y, at += stride_) *at = 0;
    top = std::numeric_limits<int>::max();
    bottom = -1;
  }
  firstColumn_ = std::numeric_limits<int>::max();
  lastColumn_ = -1;
}

void MetricStrokeLayer::strokeLine(QPointF a, QPointF b, double half, QRgb pixel) {
  if (a.x() > b.x()) std::swap(a, b);
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(a.y())) return;
  if (dx == 0 && dy == 0) return;  // a flat-ended stroke of no length covers nothing
  if (dx == 0) {
    // A pixel column's span: the columns within half a width, from one end to the other. As Qt's
    // rasteriser has it, a centre on the span's left edge is outside and one on its right edge inside.
    const int first = std::max(0, floorToInt(a.x() - half - 0.5) + 1);
    const int last = std::min(extent_.width() - 1, floorToInt(a.x() + half - 0.5));
    for (int column = first; column <= last; ++column)
      fillColumn(column, std::min(a.y(), b.y()), std::max(a.y(), b.y()), pixel);
    return;
  }
  const double squared = dx * dx + dy * dy;
  const double length = std::sqrt(squared);
  // The stroke is the rectangle of the points p with |(p - a) . n| <= half and 0 <= (p - a) . t <= length,
  // t = (dx, dy) / length the line's direction and n = (-dy, dx) / length its normal; on a pixel
  // column's centre line both are spans of y. The divisions below do not wait on each other.
  const double perDx = 1 / dx;  // dx > 0: the line is not vertical
  const double perDy = dy != 0 ? 1 / dy : 0;
  const double reach = half * std::abs(dy) / length;  // how far past its ends the stroke reaches sideways
  const int first = std::max(0, ceilToInt(a.x() - reach - 0.5));
  const int last = std::min(extent_.width() - 1, floorToInt(b.x() + reach - 0.5));
  // Across: y within sideSpan of the centre line, whose y changes by centreSlope per unit of x. Along:
  // the flat ends' y change by endSlope per unit of x and lie endApart apart.
  const double sideSpan = half * length * perDx;
  const double centreSlope = dy * perDx;
  const double endSlope = dx * perDy;
  const double endApart = squared * perDy;
  const bool level = dy == 0;
  for (int column = first; column <= last; ++column) {
    const double ox = column + 0.5 - a.x();
    // Across the line: y within sideSpan of the centre line at this column.
    const double centre = a.y() + ox * centreSlope;
    double from = centre - sideSpan;
    double to = centre + sideSpan;
    // Along it: between the flat ends, unless the line is level and the column lies between them.
    if (!level) {
      const double y0 = a.y() - ox * endSlope;
      const double y1 = y0 + endApart;
      from = std::max(from, std::min(y0, y1));
      to = std::min(to, std::max(y0, y1));
    } else if (ox < 0 || ox > length) {
      continue;
    }
    fillColumn(column, from, to, pixel);
  }
}

void MetricStrokeLayer::fillColumn(int column, double from, double to, QRgb pixel) {
  if (!(from <= to)) return;
  from = std::max(from, -1.0);
  to = std::min(to, extent_.height() + 1.0);
  // The rows whose centres lie within [from, to].
  const int first = std::max(0, ceilToInt(from - 0.5));
  const int last = std::min(extent_.height() - 1, floorToInt(to - 0.5));
  if (first > last) return;
  QRgb* at = pixels_ + first * stride_ + column;
  for (int y = first; y <= last; ++y, at += stride_) *at = pixel;
  int& top = columnTop_[static_cast<std::size_t>(column)];
  int& bottom = columnBottom_[static_cast<std::size_t>(column)];
  top = std::min(top, first);
  bottom = std::max(bottom, last);
  firstColumn_ = std::min(firstColumn_, column);
  lastColumn_ = std::max(lastColumn_, column);
}

}  // namespace qv::app
