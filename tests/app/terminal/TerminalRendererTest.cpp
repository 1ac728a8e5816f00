#include "app/terminal/TerminalRenderer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

constexpr int kCols = 20;

const TerminalColors kColors{Qt::white, Qt::black, Qt::darkBlue, Qt::white};

// The system's fixed font, measured as the terminal view measures it.
void useFixedFont(TerminalRenderer& renderer) {
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFontMetrics fm(font);
  renderer.setFont(font,
                   TerminalCellMetrics{fm.horizontalAdvance(QLatin1Char('M')), fm.height(), fm.ascent()});
}

// One row per text, one cell per character, every cell in `flags`.
TerminalFrame terminalFrameOf(const std::vector<std::u32string>& rows, std::uint16_t flags = 0) {
  TerminalFrame frame;
  frame.cols = kCols;
  frame.rows = static_cast<std::int32_t>(rows.size());
  frame.cells.resize(static_cast<std::size_t>(kCols) * rows.size());
  frame.spans.assign(rows.size(), {-1, -1});
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t col = 0; col < rows[row].size() && col < kCols; ++col) {
      RenderCell& cell = frame.cells[row * kCols + col];
      cell.codepoint = rows[row][col];
      cell.flags = flags;
    }
  }
  return frame;
}

QImage paintTerminal(TerminalRenderer& renderer, const TerminalFrame& frame) {
  QImage image(kCols * renderer.metrics().width + 2 * TerminalRenderer::kInset,
               frame.rows * renderer.metrics().height + 2 * TerminalRenderer::kInset, QImage::Format_ARGB32);
  QPainter painter(&image);
  renderer.render(painter, frame, kColors);
  return image;
}

// Whether anything but the black background is drawn in the area, given in grid pixels.
bool hasInkIn(const QImage& image, QRect area) {
  area.translate(TerminalRenderer::kInset, TerminalRenderer::kInset);
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != QColor(Qt::black).rgb()) return true;
  return false;
}

// Text the font has glyphs for is drawn glyph by glyph on the cell grid: no text layout is made for it,
// and each character's ink stays in its own cell.
TEST(TerminalRendererTest, PlainTextIsDrawnOnTheGridWithoutALayout) {
  TerminalRenderer renderer;
  useFixedFont(renderer);
  const int w = renderer.metrics().width;
  const int h = renderer.metrics().height;
  const QImage image = paintTerminal(renderer, terminalFrameOf({U"l i", U"caf\u00E9"}));
  EXPECT_EQ(renderer.glyphRuns().misses(), 0U);
  EXPECT_TRUE(hasInkIn(image, QRect(0, 0, w, h)));
  EXPECT_FALSE(hasInkIn(image, QRect(w, 0, w, h)));
  EXPECT_TRUE(hasInkIn(image, QRect(2 * w, 0, w, h)));
  EXPECT_TRUE(hasInkIn(image, QRect(3 * w, h, w, h)));
  // Bold is drawn in the bold face.
  EXPECT_NE(paintTerminal(renderer, terminalFrameOf({U"WWWW"})),
            paintTerminal(renderer, terminalFrameOf({U"WWWW"}, terminal_flags::kBold)));
}

// Other characters are laid out once and drawn again from the cache while they stay on screen; the
// picture is the same as one painted from an empty cache.
TEST(TerminalRendererTest, LaidOutCharactersAreDrawnFromTheCache) {
  TerminalRenderer renderer;
  useFixedFont(renderer);
  const QImage first = paintTerminal(renderer, terminalFrameOf({U"\u2500\u2502", U"\u253C"}));
  EXPECT_EQ(renderer.glyphRuns().misses(), 3U);
  EXPECT_EQ(renderer.glyphRuns().hits(), 0U);

  const TerminalFrame scrolled = terminalFrameOf({U"\u253C", U"\u254B"});
  const QImage second = paintTerminal(renderer, scrolled);
  EXPECT_EQ(renderer.glyphRuns().misses(), 4U);
  EXPECT_EQ(renderer.glyphRuns().hits(), 1U);

  TerminalRenderer cold;
  useFixedFont(cold);
  EXPECT_EQ(second, paintTerminal(cold, scrolled));
  EXPECT_NE(first, second);

  // Characters gone for two frames leave the cache: it holds what is on screen, not all that scrolled by.
  for (int i = 0; i < 3; ++i) paintTerminal(renderer, terminalFrameOf({U"\u2550"}));
  EXPECT_EQ(renderer.glyphRuns().size(), 1U);
}

// The face is part of a cached run's key, and a new font drops what was laid out in the old one.
TEST(TerminalRendererTest, TheFaceAndTheFontKeepRunsApart) {
  TerminalRenderer renderer;
  useFixedFont(renderer);
  paintTerminal(renderer, terminalFrameOf({U"\u2550"}));
  paintTerminal(renderer, terminalFrameOf({U"\u2550"}, terminal_flags::kBold));
  EXPECT_EQ(renderer.glyphRuns().misses(), 2U);

  QFont larger = renderer.font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  const QFontMetrics fm(larger);
  renderer.setFont(larger,
                   TerminalCellMetrics{fm.horizontalAdvance(QLatin1Char('M')), fm.height(), fm.ascent()});
  paintTerminal(renderer, terminalFrameOf({U"\u2550"}));
  EXPECT_EQ(renderer.glyphRuns().misses(), 3U);
  EXPECT_EQ(renderer.glyphRuns().size(), 1U);
}

// A wide character is drawn alone over its two cells, and the ASCII after it starts on its own cell; a
// concealed run draws nothing; an underline is drawn under spaces too.
TEST(TerminalRendererTest, CellsKeepTheirColumns) {
  TerminalRenderer renderer;
  useFixedFont(renderer);
  const int w = renderer.metrics().width;
  const int h = renderer.metrics().height;
  TerminalFrame frame = terminalFrameOf({U"ab  x", U"secret", U"    "});
  frame.cells[2].codepoint = U'\u4E2D';
  frame.cells[2].width = 2;
  frame.cells[3].width = 0;
  for (int col = 0; col < 6; ++col) frame.cells[kCols + col].flags = terminal_flags::kConcealed;
  for (int col = 0; col < 4; ++col) frame.cells[2 * kCols + col].flags = terminal_flags::kUnderline;
  const QImage image = paintTerminal(renderer, frame);
  EXPECT_EQ(renderer.glyphRuns().misses(), 1U);  // the wide character; "ab" and "x" are on the grid
  EXPECT_TRUE(hasInkIn(image, QRect(4 * w, 0, w, h)));
  EXPECT_FALSE(hasInkIn(image, QRect(5 * w, 0, w, h)));
  EXPECT_FALSE(hasInkIn(image, QRect(0, h, kCols * w, h)));
  EXPECT_TRUE(hasInkIn(image, QRect(0, 2 * h, 4 * w, h)));
  EXPECT_FALSE(hasInkIn(image, QRect(4 * w, 2 * h, w, h)));
}

TEST(TerminalRendererTest, CellColoursFollowTheThemeAndStayReadable) {
  const TerminalColors dark{QColor(0xCCCCCC), QColor(0x1E1E1E), Qt::darkBlue, QColor(0xCCCCCC)};
  const TerminalColors light{QColor(0x333333), QColor(0xFFFFFF), Qt::lightGray, QColor(0x333333)};
  const auto index = [](std::uint32_t i) { return (1U << 24) | i; };
  const auto direct = [](std::uint32_t rgb) { return (2U << 24) | rgb; };
  const auto cell = [](std::uint32_t fg, std::uint32_t bg, std::uint16_t flags = 0) {
    RenderCell c;
    c.codepoint = U'x';
    c.fg = fg;
    c.bg = bg;
    c.flags = flags;
    return c;
  };
  // Each theme has its own first 16 colours.
  EXPECT_EQ(terminalCellColors(cell(index(1), terminal_color::kDefault), dark, false).fg.rgb(),
            QColor(0xC50F1F).rgb());
  EXPECT_EQ(terminalCellColors(cell(index(4), terminal_color::kDefault), light, false).fg.rgb(),
            QColor(0x0184BC).rgb());
  // Black text on the dark theme and white text on the light one are moved until they read.
  const QColor black = terminalCellColors(cell(index(0), terminal_color::kDefault), dark, false).fg;
  EXPECT_GT(black.lightness(), QColor(0x0C0C0C).lightness());
  const QColor white = terminalCellColors(cell(index(15), terminal_color::kDefault), light, false).fg;
  EXPECT_LT(white.lightness(), 0xFF);
  EXPECT_EQ(ensureContrast(white, light.background), white);
  // Unchanged: a palette colour as background, on an inverse cell, with reverse video, and direct colours.
  EXPECT_EQ(terminalCellColors(cell(index(0), index(15)), light, false).bg.rgb(), QColor(0xFFFFFF).rgb());
  EXPECT_EQ(
      terminalCellColors(cell(index(0), terminal_color::kDefault, terminal_flags::kInverse), dark, false)
          .bg.rgb(),
      QColor(0x0C0C0C).rgb());
  EXPECT_EQ(terminalCellColors(cell(index(0), terminal_color::kDefault), dark, true).fg.rgb(),
            QColor(0x0C0C0C).rgb());
  EXPECT_EQ(terminalCellColors(cell(direct(0x101010), terminal_color::kDefault), dark, false).fg.rgb(),
            QColor(0x101010).rgb());
  // Faint text fades towards its background.
  EXPECT_EQ(
      terminalCellColors(cell(direct(0xFF0000), direct(0), terminal_flags::kFaint), dark, false).fg.rgb(),
      QColor(0x8C0000).rgb());
}

// The focused cursor is a solid block in the text colour over both cells of a wide character, the
// character drawn in the background colour; unfocused it is an outline.
TEST(TerminalRendererTest, TheCursorCoversAWideCharacterWhole) {
  TerminalRenderer renderer;
  useFixedFont(renderer);
  const int w = renderer.metrics().width;
  const int h = renderer.metrics().height;
  TerminalFrame frame = terminalFrameOf({U"ab"});
  frame.cells[0].codepoint = U'\u4E2D';
  frame.cells[0].width = 2;
  frame.cells[1].width = 0;
  frame.cursorCol = 0;
  frame.cursorRow = 0;
  frame.focused = true;
  const QImage image = paintTerminal(renderer, frame);
  const int k = TerminalRenderer::kInset;
  EXPECT_EQ(image.pixel(k + 2 * w - 1, k + h - 1), QColor(Qt::white).rgb());  // solid, not see-through
  EXPECT_EQ(image.pixel(k, k), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(k + 2 * w, k + h - 1), QColor(Qt::black).rgb());
  bool glyphInBackground = false;
  for (int y = k; y < k + h; ++y)
    for (int x = k; x < k + 2 * w; ++x) glyphInBackground |= image.pixel(x, y) != QColor(Qt::white).rgb();
  EXPECT_TRUE(glyphInBackground);
  // Nothing is drawn in the inset.
  EXPECT_EQ(image.pixel(k - 1, k - 1), QColor(Qt::black).rgb());

  frame.focused = false;
  const QImage outline = paintTerminal(renderer, frame);
  EXPECT_EQ(outline.pixel(k + 2 * w - 1, k + h / 2), QColor(Qt::white).rgb());
  EXPECT_EQ(outline.pixel(k + w, k), QColor(Qt::white).rgb());
}

}  // namespace
}  // namespace qv
