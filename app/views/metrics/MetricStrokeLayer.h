#pragma once
// The strokes of a series whose samples fill every pixel column, drawn without antialiasing as runs
// of whole device pixels, one run or more per pixel column, and then put on the chart at once. Qt's
// stroker for wide pens costs most of such a paint; a stroke one or two pixels wide per column needs
// none of it. A pixel is covered where its centre lies inside a stroke with flat ends, as the
// rasteriser would have it, so the chart looks the same.
//
// Where the painter draws straight into an image of 32-bit pixels, the runs are blended into it in
// place; elsewhere (a pixmap, a printer, a turned or clipped-to-shape painter) they are written into a
// transparent layer that the painter draws.

#include <QImage>
#include <QLineF>
#include <QRect>
#include <QRectF>

#include <limits>
#include <optional>
#include <vector>

class QPainter;

namespace qv::app {

class MetricStrokeLayer {
 public:
  // Strokes `lines` (chart coordinates) `width` wide in `color` over `area` (what lies outside is left
  // out) and puts them on what `painter` draws on. Lines that overlap are covered once, so a
  // translucent colour stays even.
  void draw(QPainter& painter, const QRectF& area, double ratio, const std::vector<QLineF>& lines,
            const QColor& color, double width);
  // The same through the layer alone, as for a device that cannot be written in place (for tests).
  void drawThroughLayer(QPainter& painter, const QRectF& area, double ratio, const std::vector<QLineF>& lines,
                        const QColor& color, double width);

  // Whether the last draw wrote in place (for tests).
  bool drewInPlace() const { return drewInPlace_; }

 private:
  struct Run {
    int column;
    int first;
    int last;
  };
  // The device's pixels the runs go to: where the layer's pixel (0, 0) falls in them and the rows and
  // columns of the layer that may be written.
  struct InPlace {
    QRgb* pixels = nullptr;
    qsizetype stride = 0;
    int originX = 0;
    int originY = 0;
    QRect allowed;
  };

  void drawStrokes(QPainter& painter, const QRectF& area, double ratio, const std::vector<QLineF>& lines,
                   const QColor& color, double width, bool inPlaceAllowed);
  std::optional<InPlace> inPlaceTarget(QPainter& painter, int left, int top, double ratio) const;
  void clear();
  void strokeLine(QPointF a, QPointF b, double half);
  // Called for every column of every stroke: kept inline.
  __attribute__((always_inline)) void fillColumn(int column, double from, double to);
  // Each column's runs, apart runs joined where they overlap, handed to `write` once each.
  template <typename Write>
  void emitRuns(Write&& write);

  QImage layer_;
  QRgb* pixels_ = nullptr;
  qsizetype stride_ = 0;  // pixels from one row to the next
  QSize extent_;          // the part of the layer over the current area
  QRgb pixel_ = 0;        // the colour of the current strokes, premultiplied
  bool drewInPlace_ = false;
  // The rows each column's strokes cover and are not yet put down: one run of rows, empty when
  // first > last, and the runs apart from it.
  std::vector<int> runFirst_;
  std::vector<int> runLast_;
  std::vector<Run> apart_;
  int firstColumn_ = std::numeric_limits<int>::max();
  int lastColumn_ = -1;
  // The rows written into the layer in each column since it was last cleared, and the columns.
  std::vector<int> columnTop_;
  std::vector<int> columnBottom_;
  int writtenFirst_ = std::numeric_limits<int>::max();
  int writtenLast_ = -1;
};

}  // namespace qv::app
