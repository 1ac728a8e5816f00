#include "app/views/metrics/MetricStrokeLayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qv::app {
namespace {

// Whole pixels of a coordinate, without a library call per use: strokes ask for four per column.
// Moved above zero, truncation is the floor; the move keeps ten bits below a pixel's 1/64. For
// coordinates within a million pixels of the layer, as rows are once cut to the layer's height.
constexpr double kAboveZero = 1048576.0;

int floorNear(double value) {
  return static_cast<int>(value + kAboveZero) - static_cast<int>(kAboveZero);
}

int ceilNear(double value) {
  return -floorNear(-value);
}

// The same for any finite coordinate: one far off is as good as a million pixels off.
int floorToInt(double value) {
  return floorNear(std::clamp(value, -1e6, 1e6));
}

int ceilToInt(double value) {
  return -floorToInt(-value);
}

// A premultiplied colour over a pixel, rounded as Qt's own blending rounds.
QRgb blendOver(QRgb destination, QRgb source) {
  const std::uint32_t rest = 255 - qAlpha(source);
  std::uint32_t redBlue = (destination & 0xFF00FFu) * rest;
  redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
  std::uint32_t alphaGreen = ((destination >> 8) & 0xFF00FFu) * rest;
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
  return source + (alphaGreen | redBlue);
}

bool isWhole(double value) {
  return std::abs(value - std::round(value)) < 1e-6;
}

// Whether a clip path is one rectangle along the axes: four corners of its bounds joined by level
// and upright edges.
bool isAxisRectangle(const QPainterPath& path) {
  const QRectF bounds = path.boundingRect();
  if (path.elementCount() != 5 || bounds.isEmpty()) return false;
  for (int i = 0; i < 5; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if ((e.x != bounds.left() && e.x != bounds.right()) || (e.y != bounds.top() && e.y != bounds.bottom()))
      return false;
    if (i > 0) {
      const QPainterPath::Element before = path.elementAt(i - 1);
      if (e.x != before.x && e.y != before.y) return false;
    }
  }
  return true;
}

}  // namespace

void MetricStrokeLayer::draw(QPainter& painter, const QRectF& area, double ratio,
                             const std::vector<QLineF>& lines, const QColor& color, double width) {
  drawStrokes(painter, area, ratio, lines, color, width, true);
}

void MetricStrokeLayer::drawThroughLayer(QPainter& painter, const QRectF& area, double ratio,
                                         const std::vector<QLineF>& lines, const QColor& color,
                                         double width) {
  drawStrokes(painter, area, ratio, lines, color, width, false);
}

void MetricStrokeLayer::drawStrokes(QPainter& painter, const QRectF& area, double ratio,
                                    const std::vector<QLineF>& lines, const QColor& color, double width,
                                    bool inPlaceAllowed) {
  clear();
  drewInPlace_ = false;
  if (lines.empty() || area.isEmpty()) return;
  // Whole device pixels over the area, so the strokes are put down without scaling.
  const int left = static_cast<int>(std::floor(area.left() * ratio));
  const int top = static_cast<int>(std::floor(area.top() * ratio));
  const int right = static_cast<int>(std::ceil(area.right() * ratio));
  const int bottom = static_cast<int>(std::ceil(area.bottom() * ratio));
  const QSize size(std::max(1, right - left), std::max(1, bottom - top));
  if (runFirst_.size() < static_cast<std::size_t>(size.width())) {
    runFirst_.resize(static_cast<std::size_t>(size.width()), std::numeric_limits<int>::max());
    runLast_.resize(static_cast<std::size_t>(size.width()), -1);
  }
  // Strokes are cut at the area's edges: nothing beyond it is written.
  extent_ = size;
  pixel_ = qPremultiply(color.rgba());
  const double half = width * ratio / 2;
  for (const QLineF& line : lines) {
    const QPointF a(line.x1() * ratio - left, line.y1() * ratio - top);
    const QPointF b(line.x2() * ratio - left, line.y2() * ratio - top);
    strokeLine(a, b, half);
  }
  if (firstColumn_ > lastColumn_) return;

  if (const std::optional<InPlace> target =
          inPlaceAllowed ? inPlaceTarget(painter, left, top, ratio) : std::nullopt) {
    const QRgb pixel = pixel_;
    const bool opaque = qAlpha(pixel) == 255;
    const QRect allowed = target->allowed;
    emitRuns([&](int column, int first, int last) {
      if (column < allowed.left() || column > allowed.right()) return;
      first = std::max(first, allowed.top());
      last = std::min(last, allowed.bottom());
      QRgb* at = target->pixels + (target->originY + first) * target->stride + (target->originX + column);
      if (opaque)
        for (int y = first; y <= last; ++y, at += target->stride) *at = pixel;
      else
        for (int y = first; y <= last; ++y, at += target->stride) *at = blendOver(*at, pixel);
    });
    drewInPlace_ = true;
    return;
  }

  if (layer_.width() < size.width() || layer_.height() < size.height()) {
    layer_ = QImage(size.expandedTo(layer_.size()), QImage::Format_ARGB32_Premultiplied);
    layer_.fill(Qt::transparent);
    columnTop_.assign(static_cast<std::size_t>(layer_.width()), std::numeric_limits<int>::max());
    columnBottom_.assign(static_cast<std::size_t>(layer_.width()), -1);
  }
  pixels_ = reinterpret_cast<QRgb*>(layer_.bits());
  stride_ = layer_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  int firstRow = std::numeric_limits<int>::max();
  int lastRow = -1;
  emitRuns([&](int column, int first, int last) {
    QRgb* at = pixels_ + first * stride_ + column;
    for (int y = first; y <= last; ++y, at += stride_) *at = pixel_;
    int& columnTop = columnTop_[static_cast<std::size_t>(column)];
    int& columnBottom = columnBottom_[static_cast<std::size_t>(column)];
    columnTop = std::min(columnTop, first);
    columnBottom = std::max(columnBottom, last);
    firstRow = std::min(firstRow, first);
    lastRow = std::max(lastRow, last);
    writtenFirst_ = std::min(writtenFirst_, column);
    writtenLast_ = std::max(writtenLast_, column);
  });
  const QRect touched(QPoint(writtenFirst_, firstRow), QPoint(writtenLast_, lastRow));
  const QRectF target((left + touched.left()) / ratio, (top + touched.top()) / ratio, touched.width() / ratio,
                      touched.height() / ratio);
  painter.drawImage(target, layer_, QRectF(touched));
}

std::optional<MetricStrokeLayer::InPlace> MetricStrokeLayer::inPlaceTarget(QPainter& painter, int left,
                                                                           int top, double ratio) const {
  if (painter.opacity() < 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return std::nullopt;
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return std::nullopt;
  const auto* image = static_cast<const QImage*>(device);
  if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
    return std::nullopt;
  // Logical pixels to the image's: a scale by the ratio and a move by whole pixels, nothing else.
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxScale || std::abs(transform.m11() - ratio) > 1e-9 ||
      std::abs(transform.m22() - ratio) > 1e-9 || !isWhole(transform.dx()) || !isWhole(transform.dy()))
    return std::nullopt;
  QRect allowed = image->rect();
  if (painter.hasClipping()) {
    const QPainterPath clip = painter.clipPath();
    if (!isAxisRectangle(clip)) return std::nullopt;
    const QRectF bounds = transform.mapRect(clip.boundingRect());
    if (!isWhole(bounds.left()) || !isWhole(bounds.top()) || !isWhole(bounds.right()) ||
        !isWhole(bounds.bottom()))
      return std::nullopt;
    allowed &= QRect(
        QPoint(static_cast<int>(std::lround(bounds.left())), static_cast<int>(std::lround(bounds.top()))),
        QPoint(static_cast<int>(std::lround(bounds.right())) - 1,
               static_cast<int>(std::lround(bounds.bottom())) - 1));
  }
  // The part of the device this paint may touch (a widget's exposed part).
  const QRegion system = engine->systemClip();
  if (!system.isEmpty()) {
    if (system.rectCount() != 1) return std::nullopt;
    allowed &= system.boundingRect();
  }
  const int originX = static_cast<int>(std::lround(transform.dx())) + left;
  const int originY = static_cast<int>(std::lround(transform.dy())) + top;
  allowed = allowed.translated(-originX, -originY) & QRect(QPoint(0, 0), extent_);
  if (allowed.isEmpty()) return std::nullopt;
  InPlace target;
  target.allowed = allowed;
  target.stride = image->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  // The painter's engine draws into these very pixels: written through the image's constant view, so
  // that nothing makes the image copy its pixels away from the engine.
  target.pixels = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constBits()));
  target.originX = originX;
  target.originY = originY;
  return target;
}

template <typename Write>
void MetricStrokeLayer::emitRuns(Write&& write) {
  if (apart_.empty()) {
    for (int column = firstColumn_; column <= lastColumn_; ++column) {
      int& first = runFirst_[static_cast<std::size_t>(column)];
      int& last = runLast_[static_cast<std::size_t>(column)];
      if (first <= last) write(column, first, last);
      first = std::numeric_limits<int>::max();
      last = -1;
    }
  } else {
    // Strokes that cross within a column: each row still covered once.
    for (int column = firstColumn_; column <= lastColumn_; ++column) {
      int& first = runFirst_[static_cast<std::size_t>(column)];
      int& last = runLast_[static_cast<std::size_t>(column)];
      if (first <= last) apart_.push_back(Run{column, first, last});
      first = std::numeric_limits<int>::max();
      last = -1;
    }
    std::sort(apart_.begin(), apart_.end(), [](const Run& a, const Run& b) {
      return a.column != b.column ? a.column < b.column : a.first < b.first;
    });
    Run current = apart_.front();
    for (std::size_t i = 1; i < apart_.size(); ++i) {
      const Run& next = apart_[i];
      if (next.column == current.column && next.first <= current.last + 1) {
        current.last = std::max(current.last, next.last);
        continue;
      }
      write(current.column, current.first, current.last);
      current = next;
    }
    write(current.column, current.first, current.last);
    apart_.clear();
  }
  firstColumn_ = std::numeric_limits<int>::max();
  lastColumn_ = -1;
}

void MetricStrokeLayer::clear() {
  // Only the layer's pixels the last strokes covered are cleared: most of a lane stays empty.
  for (int column = writtenFirst_; column <= writtenLast_; ++column) {
    int& top = columnTop_[static_cast<std::size_t>(column)];
    int& bottom = columnBottom_[static_cast<std::size_t>(column)];
    for (int y = top; y <= bottom; ++y) pixels_[y * stride_ + column] = 0;
    top = std::numeric_limits<int>::max();
    bottom = -1;
  }
  writtenFirst_ = std::numeric_limits<int>::max();
  writtenLast_ = -1;
}

inline void MetricStrokeLayer::fillColumn(int column, double from, double to) {
  if (!(from <= to)) return;
  from = std::max(from, -1.0);
  to = std::min(to, extent_.height() + 1.0);
  // The rows whose centres lie within [from, to].
  const int first = std::max(0, ceilNear(from - 0.5));
  const int last = std::min(extent_.height() - 1, floorNear(to - 0.5));
  if (first > last) return;
  // A column's strokes meet at its sample: they join one run, put down once. A span apart from the
  // run (no row between them covered) is not bridged: it is kept apart.
  int& runFirst = runFirst_[static_cast<std::size_t>(column)];
  int& runLast = runLast_[static_cast<std::size_t>(column)];
  if (runFirst > runLast) {
    firstColumn_ = std::min(firstColumn_, column);
    lastColumn_ = std::max(lastColumn_, column);
  } else if (first <= runLast + 1 && last >= runFirst - 1) {
    runFirst = std::min(runFirst, first);
    runLast = std::max(runLast, last);
    return;
  } else {
    apart_.push_back(Run{column, runFirst, runLast});
  }
  runFirst = first;
  runLast = last;
}

void MetricStrokeLayer::strokeLine(QPointF a, QPointF b, double half) {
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
      fillColumn(column, std::min(a.y(), b.y()), std::max(a.y(), b.y()));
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
    fillColumn(column, from, to);
  }
}

}  // namespace qv::app
