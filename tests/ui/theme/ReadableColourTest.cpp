/*
 * Checks the contrast formula on known pairs, then uses it to judge readableOn, which shifts a
 * text colour until it reads on its background.
 */
#include "ui/theme/ReadableColour.h"

#include <gtest/gtest.h>

namespace qv::ui {
namespace {

TEST(ReadableColourTest, ContrastRatioOfKnownPairs) {
  // White on black gives (1 + 0.05) / (0 + 0.05) = 21, in either argument order.
  EXPECT_NEAR(contrastRatio(QColor(0, 0, 0), QColor(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(255, 255, 255), QColor(0, 0, 0)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0, 1e-9);
}

TEST(ReadableColourTest, StateColoursReachTheRatioOnLightAndDarkSurfacesAndKeepTheirHue) {
  struct Case {
    QColor text;
    QColor background;
  };
  const Case cases[] = {
      {QColor(26, 127, 55), QColor(0xE9, 0xEB, 0xEE)},       // success on a light panel
      {QColor(154, 103, 0), QColor(0xE9, 0xEB, 0xEE)},       // warning on a light panel
      {QColor(0xF1, 0x4C, 0x4C), QColor(0x25, 0x25, 0x26)},  // error on a dark panel
  };
  for (const Case& c : cases) {
    ASSERT_LT(contrastRatio(c.text, c.background), 4.5) << "the case must start short";
    const QColor readable = readableOn(c.text, c.background);
    EXPECT_GE(contrastRatio(readable, c.background), 4.5);
    // The upper bound catches a jump straight to black or white, which would also pass the 4.5
    // check.
    EXPECT_LT(contrastRatio(readable, c.background), 4.8) << "moved no further than needed";
    // hueF() runs from 0 to 1, so 0.02 allows about 7 degrees.
    EXPECT_NEAR(readable.hueF(), c.text.hueF(), 0.02);
  }
}

TEST(ReadableColourTest, AColourThatAlreadyReadsIsKept) {
  const QColor text(0x1F, 0x23, 0x28);
  EXPECT_EQ(readableOn(text, QColor(0xFA, 0xFA, 0xFA)), text);
}

}  // namespace
}  // namespace qv::ui
