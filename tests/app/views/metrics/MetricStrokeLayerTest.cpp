// The stroke layer against Qt's own rasteriser: the pixels a flat-ended pen covers without
// antialiasing, for the dense strokes of a chart (a pixel column's span and the joins between
// columns), at one and two device pixels per point; and what only the layer promises: a translucent
// colour covers overlapping strokes once, and nothing leaves the area; strokes written straight into
// an image match those drawn through the layer, and a painter the layer cannot write through for
// (faded, turned, clipped to a curve) gets the layer.

#include "app/views/metrics/MetricStrokeLayer.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "support/window/PixelCompare.h"

namespace qv::app {
namespace {

constexpr QRgb kStrokePaper = 0xFFFFFFFF;

// A chart's strokes with one bucket per device pixel column: the min-max span of each column and the
// join from the previous column's last value, as the view builds them.
std::vector<QLineF> denseStrokes(double left, double top, double height, int columns, double ratio,
                                 unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> step(0, height / 12);
  std::vector<QLineF> lines;
  double level = top + height / 2;
  QPointF previous;
  for (int j = 0; j < columns; ++j) {
    const double x = left + (j + 0.5) / ratio;
    double low = level;
    double high = level;
    for (int k = 0; k < 3; ++k) {
      level = std::clamp(level + step(random), top, top + height);
      low = std::min(low, level);
      high = std::max(high, level);
    }
    const QPointF point(x, level);
    if (j > 0) lines.emplace_back(previous, point);
    if (low < high) lines.emplace_back(QPointF(x, low), QPointF(x, high));
    previous = point;
  }
  return lines;
}

QImage paper(QSize size, double ratio) {
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(kStrokePaper);
  return image;
}

TEST(MetricStrokeLayerTest, DenseStrokesCoverThePixelsQtsPenWouldCover) {
  struct Case {
    double width;
    double ratio;
    double left;  // a plot does not start on a whole pixel
  };
  const Case cases[] = {{1.5, 1, 170.4}, {2, 1, 170.0}, {3.5, 1, 170.25}, {1.5, 2, 170.4}, {2, 1.5, 171.3}};
  for (const Case& c : cases) {
    const QRectF area(c.left, 40.6, 500, 60);
    const std::vector<QLineF> lines =
        denseStrokes(area.left(), area.top(), area.height(), static_cast<int>(500 * c.ratio), c.ratio, 7);
    const QColor color(0x1F, 0x77, 0xB4);
    QImage ours = paper(QSize(720, 140), c.ratio);
    {
      QPainter painter(&ours);
      MetricStrokeLayer layer;
      layer.draw(painter, area.adjusted(-4, -4, 4, 4), c.ratio, lines, color, c.width);
    }
    QImage qts = paper(QSize(720, 140), c.ratio);
    {
      QPainter painter(&qts);
      painter.setPen(QPen(color, c.width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
      painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    const test::PixelCompare result = test::comparePixels(ours, qts, kStrokePaper);
    // Qt rounds to 1/64 of a pixel: a pixel whose centre lies on a stroke's very edge may go either way.
    EXPECT_GT(result.qtsInk, 1000) << c.width << " at " << c.ratio;
    EXPECT_LT(result.differing, result.qtsInk / 100) << c.width << " at " << c.ratio;
  }
}

TEST(MetricStrokeLayerTest, ATranslucentColourCoversOverlapsOnceAndStaysInItsArea) {
  const QRectF area(10, 10, 100, 40);
  // Crossing strokes, a span over a join, and strokes running far past the area on every side.
  const std::vector<QLineF> lines = {{{20, 20}, {60, 40}}, {{20, 40}, {60, 20}}, {{40, 15}, {40, 45}},
                                     {{40, 15}, {41, 30}}, {{0, 30}, {200, 30}}, {{90, 0}, {90, 90}}};
  QImage image = paper(QSize(130, 70), 1);
  {
    QPainter painter(&image);
    MetricStrokeLayer layer;
    layer.draw(painter, area, 1, lines, QColor(0, 0, 0, 140), 3.5);
    // A second draw of the same layer starts empty: the first strokes are not drawn again.
    layer.draw(painter, area, 1, {{{100, 12}, {105, 12}}}, QColor(0, 0, 0, 140), 1);
  }
  QRgb shade = 0;
  int covered = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (pixel == kStrokePaper) continue;
      ++covered;
      EXPECT_TRUE(area.contains(x + 0.5, y + 0.5)) << x << "," << y;
      if (shade == 0) shade = pixel;
      EXPECT_EQ(pixel, shade) << x << "," << y;
    }
  EXPECT_GT(covered, 500);
}

TEST(MetricStrokeLayerTest, AFlatSeriesIsABandAndAStrokeOfNoLengthDrawsNothing) {
  QImage image = paper(QSize(100, 40), 1);
  {
    QPainter painter(&image);
    MetricStrokeLayer layer;
    std::vector<QLineF> flat;
    for (int j = 0; j < 80; ++j) flat.emplace_back(QPointF(10.5 + j, 20.1), QPointF(11.5 + j, 20.1));
    flat.emplace_back(QPointF(95, 5), QPointF(95, 5));
    layer.draw(painter, QRectF(0, 0, 100, 40), 1, flat, Qt::black, 1.5);
  }
  // 19.35 to 20.85 holds the centres of rows 19 and 20 alone.
  for (int x = 11; x < 90; ++x)
    for (int y = 0; y < 40; ++y)
      EXPECT_EQ(image.pixel(x, y) != kStrokePaper, y == 19 || y == 20) << x << "," << y;
  for (int y = 0; y < 40; ++y) EXPECT_EQ(image.pixel(95, y), kStrokePaper);
}

// Whether two images agree but for a blend's rounding.
int pixelsApart(const QImage& a, const QImage& b) {
  int apart = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
          std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
        ++apart;
    }
  return apart;
}

TEST(MetricStrokeLayerTest, StrokesWrittenInPlaceMatchTheLayer) {
  struct Case {
    double ratio;
    QColor color;
    QPoint shift;  // the painter's origin
    QRectF clip;   // none when empty
  };
  const Case cases[] = {
      {1, QColor(0x1F, 0x77, 0xB4), {0, 0}, {}},
      {1, QColor(0, 0, 0, 140), {13, 7}, QRectF(20, 18, 300, 50)},
      {2, QColor(200, 40, 40, 90), {3, 0}, QRectF(0, 0, 250, 120)},
  };
  const QRectF area(30.4, 20.6, 300, 60);
  std::vector<QLineF> lines = denseStrokes(area.left(), area.top(), area.height(), 300, 1, 11);
  // Strokes that cross in a column, and one past the area.
  lines.insert(lines.end(), {{{60, 25}, {90, 75}}, {{60, 75}, {90, 25}}, {{0, 50}, {400, 52}}});
  for (const Case& c : cases) {
    const auto paint = [&](bool inPlace, QImage& image) {
      QPainter painter(&image);
      painter.translate(c.shift);
      if (!c.clip.isEmpty()) painter.setClipRect(c.clip);
      MetricStrokeLayer layer;
      if (inPlace)
        layer.draw(painter, area, c.ratio, lines, c.color, 1.5);
      else
        layer.drawThroughLayer(painter, area, c.ratio, lines, c.color, 1.5);
      return layer.drewInPlace();
    };
    QImage ours = paper(QSize(400, 140), c.ratio);
    QImage layered = paper(QSize(400, 140), c.ratio);
    EXPECT_TRUE(paint(true, ours)) << c.ratio;
    EXPECT_FALSE(paint(false, layered));
    const test::PixelCompare ink = test::comparePixels(ours, layered, kStrokePaper);
    EXPECT_GT(ink.qtsInk, 800) << c.ratio;
    EXPECT_EQ(pixelsApart(ours, layered), 0) << c.ratio << " shifted " << c.shift.x();
  }
}

TEST(MetricStrokeLayerTest, APainterItCannotWriteThroughGetsTheLayer) {
  const QRectF area(10, 10, 100, 40);
  const std::vector<QLineF> lines = {{{20, 20}, {60, 40}}, {{40, 15}, {40, 45}}};
  const std::function<void(QPainter&)> setups[] = {
      [](QPainter& painter) { painter.setOpacity(0.5); },
      [](QPainter& painter) { painter.rotate(10); },
      [](QPainter& painter) { painter.translate(0.5, 0); },
      [](QPainter& painter) {
        QPainterPath round;
        round.addEllipse(QRectF(10, 10, 100, 40));
        painter.setClipPath(round);
      },
  };
  for (std::size_t i = 0; i < std::size(setups); ++i) {
    QImage image = paper(QSize(130, 70), 1);
    QPainter painter(&image);
    setups[i](painter);
    MetricStrokeLayer layer;
    layer.draw(painter, area, 1, lines, Qt::black, 2);
    EXPECT_FALSE(layer.drewInPlace()) << i;
    painter.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != kStrokePaper ? 1 : 0;
    EXPECT_GT(ink, 40) << i;
  }
}

}  // namespace
}  // namespace qv::app
