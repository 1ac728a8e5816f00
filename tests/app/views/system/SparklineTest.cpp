/*
 * Checks the graph geometry first as points and then as painted pixels. sparklinePoints places the
 * newest sample at the right edge and spaces the others by the ring's capacity, and drawSparkline
 * adds the baseline.
 */
#include "app/views/system/Sparkline.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "os/statistics/SampleRing.h"

namespace qv::app {
namespace {

TEST(Sparkline, NewestSampleAtTheRightAndAFullHistorySpansTheWidth) {
  SampleRing ring(300);
  ring.push(0);
  ring.push(50);
  const QRect rect(10, 20, 100, 22);  // right edge 110, bottom 42
  auto points = sparklinePoints(rect, ring, 100);
  ASSERT_EQ(points.size(), 2u);
  // 50 of 100 rises half of the 20 usable pixels above row 41. The height of 22 leaves one row
  // free at the top.
  EXPECT_EQ(points[1], QPoint(109, 41 - 10));
  // The step is 99 / 299, about 0.33, so the older point lies at 108.67 and is cut to 108.
  EXPECT_EQ(points[0], QPoint(static_cast<int>(109 - 99.0 / 299), 41));

  // The 300 new samples push out the first two. 500 is drawn as 100 at row 21, and -5 as 0 at row
  // 41.
  for (int i = 0; i < 300; ++i) ring.push(i % 2 == 0 ? 500 : -5);  // clamped to the scale's range
  points = sparklinePoints(rect, ring, 100);
  ASSERT_EQ(points.size(), 300u);
  EXPECT_EQ(points.front(), QPoint(10, 21));
  EXPECT_EQ(points.back(), QPoint(109, 41));
}

TEST(Sparkline, TooLittleToDraw) {
  SampleRing one(300);
  one.push(5);
  EXPECT_TRUE(sparklinePoints(QRect(0, 0, 100, 20), one, 10).empty());
  one.push(6);
  EXPECT_TRUE(sparklinePoints(QRect(0, 0, 100, 20), one, 0).empty());
  EXPECT_TRUE(sparklinePoints(QRect(0, 0, 7, 20), one, 10).empty());
  EXPECT_TRUE(sparklinePoints(QRect(0, 0, 100, 3), one, 10).empty());

  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // A rectangle too narrow for a line gets no baseline either.
    drawSparkline(painter, QRect(0, 0, 7, 10), one, 10, Qt::red, Qt::blue, 1);
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white));
  }
}

TEST(Sparkline, DrawsBaselineAndLine) {
  SampleRing ring(10);
  // Ten samples over 30 pixels are about 3.2 apart, so the five high ones start near x = 21 and
  // column 32 lies well inside the flat top.
  for (int i = 0; i < 10; ++i) ring.push(i < 5 ? 0 : 10);
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    drawSparkline(painter, QRect(5, 2, 30, 16), ring, 10, QColor(Qt::red), QColor(Qt::blue), 1);
  }
  // The line at full scale runs along the top of the rectangle's drawable height on the right.
  EXPECT_EQ(image.pixelColor(32, 3), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(32, 4), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(5, 17), QColor(Qt::red));  // the zeros lie on the baseline, over it
  EXPECT_EQ(image.pixelColor(34, 17), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(35, 17), QColor(Qt::white));  // nothing past the right edge
}

}  // namespace
}  // namespace qv::app
