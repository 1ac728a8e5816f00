#include "ui/icons/Glyph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Pixels of the image that are not the background.
int inkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++count;
  return count;
}

QImage drawn(char16_t glyph, bool large, bool* result) {
  QImage image(28, 28, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  *result = large ? drawLargeGlyph(painter, image.rect(), glyph, Qt::black)
                  : drawGlyph(painter, image.rect(), glyph, Qt::black);
  return image;
}

// Without an icon face (the usual Linux desktop) every glyph the chrome, the panels and the views ask
// for is drawn by our own lines, at both sizes: none is an empty button.
TEST(GlyphTest, EveryGlyphTheProgramUsesShowsInk) {
  currentTheme().apply(false, 96);
  if (currentTheme().hasIconFont) GTEST_SKIP() << "an icon face is installed; its characters are drawn";
  const char16_t used[] = {
      0xE751, 0xE790, 0xE8C8, 0xEDE1, 0xE890,                  // the Record view's header
      0xE8E5, 0xE838, 0xE90C, 0xE90D, 0xE90E, 0xE768, 0xE769,  // the toolbar
      0xE8A0, 0xEA8F, 0xE712, 0xE721,                          //
      0xE946, 0xE7B3,                                          // the Alert Events view's header
      0xE71A, 0xE72C, 0xE70F, 0xE71C, 0xE74A, 0xE718, 0xE711, 0xE74D, 0xE773,
      0xE9D2, 0xE8A5, 0xE7B8, 0xED25, 0xE8EE, 0xE710, 0xE70D, 0xE70E,
  };
  for (const char16_t glyph : used) {
    for (const bool large : {false, true}) {
      bool result = false;
      const QImage image = drawn(glyph, large, &result);
      EXPECT_TRUE(result) << std::hex << int(glyph);
      EXPECT_GT(inkPixels(image), 6) << std::hex << int(glyph) << (large ? " large" : " small");
    }
  }
  for (const char16_t glyph : drawnGlyphs()) {
    bool result = false;
    EXPECT_GT(inkPixels(drawn(glyph, false, &result)), 0) << std::hex << int(glyph);
  }
}

TEST(GlyphTest, UnknownCodePointDrawsNothing) {
  currentTheme().apply(false, 96);
  if (currentTheme().hasIconFont) GTEST_SKIP() << "an icon face draws any code point";
  bool result = true;
  EXPECT_EQ(inkPixels(drawn(0xE000, false, &result)), 0);
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace qv::ui
