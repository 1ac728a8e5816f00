/*
 * Checks how a requested font becomes the formats and cell metrics a text view draws with, and how
 * wide the gutter beside it gets. The family is chosen first, then createViewFonts clamps size and
 * spacing, fills the text, gutter and header formats and raises the generation. The gutter widths
 * are worked out from the character width in those metrics. Expected values come from Qt's own
 * measurements of the resulting font where possible, so the tests do not depend on which fonts are
 * installed.
 */
#include "ui/fonts/ViewFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/text/utf/Utf.h"
#include "ui/base/QtText.h"
#include "ui/fonts/GutterLayout.h"
#include "ui/fonts/SystemFonts.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

TEST(ViewFontsTest, FamilyFallsBackInOrder) {
  struct Case {
    std::set<std::u16string> installed;
    std::u16string requested;
    std::u16string expected;
  };
  // The desktop's fixed font differs between machines, so it is looked up instead of being written
  // into the table.
  const std::u16string desktop = fromQString(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  // The order is the requested family, the desktop's fixed font, then known monospace names, with
  // Liberation Mono ahead of Courier New. When nothing is installed the request comes back
  // unchanged, even if empty.
  const Case cases[] = {
      {{u"Hack", desktop}, u"Hack", u"Hack"},
      {{desktop, u"DejaVu Sans Mono"}, u"Missing", desktop},
      {{desktop}, u"", desktop},
      {{u"Liberation Mono", u"Courier New"}, u"Missing", u"Liberation Mono"},
      {{u"Courier New"}, u"", u"Courier New"},
      {{}, u"Missing", u"Missing"},
      {{}, u"", u""},
  };
  for (const Case& c : cases) {
    // Stands in for the font database, so each case decides for itself what is installed.
    const FamilyProbe probe = [&](std::u16string_view name) {
      return c.installed.count(std::u16string(name)) > 0;
    };
    EXPECT_EQ(chooseViewFontFamily(c.requested, probe), c.expected) << utf16ToUtf8(c.requested);
  }
}

TEST(ViewFontsTest, SizeAndLineSpacingAreClamped) {
  struct Case {
    float points;
    float spacing;
    float expectedPoints;
    float expectedSpacing;
  };
  // Points are held between 5 and 72 and spacing between 0.8 and 3.0; a value within its range
  // passes through unchanged.
  const Case cases[] = {
      {3, 1.0f, 5, 1.0f}, {100, 1.0f, 72, 1.0f}, {10.5f, 0.5f, 10.5f, 0.8f}, {10, 4, 10, 3.0f}};
  for (const Case& c : cases) {
    ViewFonts context;
    ASSERT_TRUE(createViewFonts(context, u"", c.points, c.spacing));
    EXPECT_FLOAT_EQ(context.fontSize, c.expectedPoints);
    const float natural = static_cast<float>(QFontMetricsF(context.textFormat.font).height());
    // Spacing is applied to the font's natural height and rounded up to whole pixels: a height of
    // 17 at 0.8 gives 13.6, so 14.
    EXPECT_FLOAT_EQ(context.metrics.lineHeight, std::ceil(c.expectedSpacing * natural)) << c.points;
    EXPECT_EQ(context.metrics.lineHeight, std::floor(context.metrics.lineHeight));
    EXPECT_NEAR(context.textFormat.font.pointSizeF(), c.expectedPoints, 0.01);
  }
}

TEST(ViewFontsTest, FormatsAndMetricsOfOneCall) {
  ViewFonts context;
  ASSERT_TRUE(createViewFonts(context, u"NoSuchFamilyAnywhere", 12, 1.0f));
  // A missing family is no failure: the call succeeds and stores the family it actually used.
  EXPECT_NE(context.fontFamily, u"NoSuchFamilyAnywhere");
  EXPECT_TRUE(ViewFonts::hasFontFamily(context.fontFamily));
  EXPECT_EQ(fromQString(context.textFormat.font.family()), context.fontFamily);
  EXPECT_NEAR(context.gutterFormat.font.pointSizeF(), 12 * 0.92, 0.01);
  EXPECT_EQ(context.gutterFormat.alignment, Qt::AlignRight);
  // Gutter and text share one line height, or the numbers would drift away from their lines.
  EXPECT_EQ(context.gutterFormat.lineHeight, context.metrics.lineHeight);
  EXPECT_EQ(context.textFormat.baseline, context.metrics.baseline);
  // The header takes 0.9 of the text size in DIPs, never below 9 DIPs.
  EXPECT_NEAR(context.headerFormat.font.pointSizeF(), 12 * 0.9, 0.01);
  EXPECT_EQ(context.headerFormat.font.weight(), QFont::DemiBold);
  const QFontMetricsF fm(context.textFormat.font);
  EXPECT_NEAR(context.metrics.charWidth, fm.horizontalAdvance(QStringLiteral("0")), 0.01);
  // The baseline leaves room for the ascent above it and stays within the line.
  EXPECT_GE(context.metrics.baseline, fm.ascent());
  EXPECT_LE(context.metrics.baseline, context.metrics.lineHeight);
  EXPECT_GE(context.metrics.cjkCells, 1);
  EXPECT_LE(context.metrics.cjkCells, 4);
  EXPECT_GE(context.metrics.emojiCells, 1);
  EXPECT_LE(context.metrics.emojiCells, 4);

  ViewFonts small;
  ASSERT_TRUE(createViewFonts(small, u"", 5, 1.0f));
  // 5 points are about 6.7 DIPs, and 0.9 of that is 6, so the floor of 9 DIPs applies, which is
  // 6.75 points. At 12 points the header is 14.4 DIPs and the floor plays no part.
  EXPECT_NEAR(small.headerFormat.font.pointSizeF(), 9 * 72.0 / 96.0, 0.01);
}

TEST(ViewFontsTest, EverySuccessRaisesTheGeneration) {
  ViewFonts context;
  // Starting from 40 shows that the counter is raised by one per call and not set anew.
  context.styleGeneration = 40;
  ASSERT_TRUE(createViewFonts(context, u"", 10, 1.0f));
  ASSERT_TRUE(createViewFonts(context, u"", 11, 1.2f));
  EXPECT_EQ(context.styleGeneration, 42u);
}

TEST(ViewFontsTest, GlyphCellsOfWideAndUnmeasurableText) {
  const QFont mono = createMonoFont(96);
  const float digit = static_cast<float>(QFontMetricsF(mono).horizontalAdvance(QStringLiteral("0")));
  // The result is cells per glyph, not for the whole run: digits one cell wide give 1, and halving
  // the cell gives 2. A tenth of the cell would need 10 and is capped at 4.
  EXPECT_EQ(measureGlyphCells(mono, digit, u"0000", 4), 1);
  EXPECT_EQ(measureGlyphCells(mono, digit / 2, u"0000", 4), 2);
  EXPECT_EQ(measureGlyphCells(mono, digit / 10, u"0000", 4), 4);
  // A zero cell width or an empty text cannot be measured, and both give 2.
  EXPECT_EQ(measureGlyphCells(mono, 0, u"0000", 4), 2);
  EXPECT_EQ(measureGlyphCells(mono, digit, u"", 4), 2);
}

TEST(GutterLayoutTest, Widths) {
  struct Case {
    bool numbers;
    bool times;
    std::uint64_t maxLine;
    float numbersWidth;
    float timesWidth;
  };
  // charWidth 10: d = 9.2.
  const Case cases[] = {
      {true, false, 12, std::ceil(4 * 9.2f + 9.2f), 0},
      {true, false, 1'234'567, std::ceil(7 * 9.2f + 9.2f), 0},
      {false, true, 12, 0, std::ceil(12 * 9.2f + 9.2f)},
      {true, true, 99'999, std::ceil(5 * 9.2f + 9.2f), std::ceil(12 * 9.2f + 9.2f)},
      {false, false, 12, 0, 0},
  };
  ViewMetrics metrics;
  metrics.charWidth = 10;
  for (const Case& c : cases) {
    // The number column has room for at least 4 digits plus one d of padding: 7 digits give 8 *
    // 9.2 = 73.6, rounded up to 74. The time column holds 12 characters plus the same padding.
    const app::GutterLayout g = app::gutterLayout(metrics, c.numbers, c.times, c.maxLine);
    EXPECT_FLOAT_EQ(g.numbersWidth, c.numbersWidth) << c.maxLine;
    EXPECT_FLOAT_EQ(g.timesWidth, c.timesWidth) << c.maxLine;
    // One more d separates the gutter from the text, but only if a column is shown; the sum is not
    // rounded again.
    EXPECT_FLOAT_EQ(g.totalWidth, (c.numbers || c.times) ? c.numbersWidth + c.timesWidth + 9.2f : 0)
        << c.maxLine;
  }
}

TEST(SystemFontsTest, MessageFontScalesWithDpiAndFactor) {
  const QFont at96 = createMessageFont(96, 1.0);
  const QFont at192 = createMessageFont(192, 1.0);
  EXPECT_GT(at96.pixelSize(), 0);
  // Pixel sizes are whole numbers, so doubling may be off by one.
  EXPECT_NEAR(at192.pixelSize(), 2 * at96.pixelSize(), 1);
  // The factor is applied to the pixel size and the fraction is cut off, not rounded.
  EXPECT_EQ(createMessageFont(96, 1.5).pixelSize(), static_cast<int>(at96.pixelSize() * 1.5));
  EXPECT_EQ(createMonoFont(144).pixelSize(), 18);
}

TEST(SystemFontsTest, IconFacesAbsentMeansMessageFontsAndNoGlyphs) {
  const IconFonts icons = createIconFonts(96);
  Theme theme;
  theme.apply(false, 96);
  // Icon faces may or may not be installed, so the test follows what was found and passes either
  // way.
  EXPECT_EQ(theme.hasIconFont, icons.found);
  if (!icons.found) {
    // Compares the fonts themselves, not the pointers.
    EXPECT_EQ(*theme.iconFont, *theme.uiFont);
  }
}

}  // namespace
}  // namespace qv::ui
