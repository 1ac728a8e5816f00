/*
 * Draws shapes and a character into small white images and checks single pixels afterwards. Each
 * test lets its painter go out of scope before reading, so painting on the image has ended. Checks
 * near curved edges and glyphs use tolerances, because antialiasing and fonts vary.
 */
#include "ui/fonts/PaintHelpers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qv::ui {
namespace {

QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

TEST(PaintHelpersTest, SolidRectAndCircles) {
  QImage image = blank(40, 40);
  {
    QPainter painter(&image);
    fillSolidRect(painter, QRect(0, 0, 10, 10), Qt::red);
    fillCircle(painter, 25, 25, 6, Qt::blue);
    drawCircle(painter, 10, 30, 5, Qt::green, 2);
  }
  EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::red));
  // A 10 by 10 rectangle at the origin covers pixels 0 to 9, so 10 is already outside.
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(25, 35), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(10, 30), QColor(Qt::white));  // only the outline
  // The outline passes 5 right of the centre; white has red 255, so less red proves ink.
  EXPECT_GT(image.pixelColor(15, 30).green(), 100);
  EXPECT_LT(image.pixelColor(15, 30).red(), 200);
}

TEST(PaintHelpersTest, CharacterIsCentredAndPainterKeepsItsFont) {
  QImage image = blank(30, 30);
  QFont font;
  font.setPixelSize(20);
  QFont before;
  before.setPixelSize(7);
  {
    QPainter painter(&image);
    painter.setFont(before);
    drawTextColored(painter, QRect(0, 0, 30, 30), U'\u25A0', Qt::black, &font);
    EXPECT_EQ(painter.font().pixelSize(), 7);
  }
  int minX = 30, maxX = -1;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (image.pixelColor(x, y).lightness() < 128) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_GE(maxX, 0) << "nothing drawn";
  // The middle of pixels 0 to 29 is 14.5.
  EXPECT_NEAR((minX + maxX) / 2.0, 14.5, 2.5);
}

}  // namespace
}  // namespace qv::ui
