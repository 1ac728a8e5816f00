#pragma once
// The strokes of a series whose samples fill every pixel column, drawn without antialiasing into a
// transparent layer of whole device pixels and then put on the chart at once. Qt's stroker for
// wide pens costs most of such a paint; a stroke one or two pixels wide per column needs none of it.
// A pixel is covered where its centre lies inside a stroke with flat ends, as the rasteriser would
// have it, so the chart looks the same.

#include <QImage>
#include <QLineF>
#include <QRect>
#include <QRectF>

#include <limits>
#include <vector>

class QPainter;

namespace qv::app {

class MetricStrokeLayer {
 public:
  // Strokes `lines` (chart coordinates) `width` wide in `color` into a layer over `area` (what lies
  // outside is left out), then draws the layer with `painter`. Lines that overlap are covered once,
  // so a translucent colour stays even.
  void draw(QPainter& painter, const QRectF& area, double ratio, const std::vector<QLineF>& lines,
            const QColor& color, double width);

  // The layer as last drawn, in device pixels over the area's whole pixels (for tests).
  const QImage& layer() const { return layer_; }

 private:
  void clear();
  void strokeLine(QPointF a, QPointF b, double half, QRgb pixel);
  void fillColumn(int column, double from, double to, QRgb pixel);

  QImage layer_;
  QRgb* pixels_ = nullptr;
  qsizetype stride_ = 0;  // pixels from one row to the next
  QSize extent_;          // the part of the layer over the current area
  // The rows written in each column since the layer was last cleared, and the columns written.
  std::vector<int> columnTop_;
  std::vector<int> columnBottom_;
  int firstColumn_ = std::numeric_limits<int>::max();
  int lastColumn_ = -1;
};

}  // namespace qv::app
