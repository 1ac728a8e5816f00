// Rows whose characters the view font has are drawn as glyphs on the column grid, with no text layout;
// they look as a text layout of the same text draws them, coloured span by span, and a row with a
// character only a layout draws still goes through one. Line numbers sit right-aligned in the gutter.

#include "app/views/render/LineRenderer.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/views/render/LineFrame.h"
#include "app/views/render/RenderContext.h"

namespace qv {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 120;

class LineRendererGlyphsTest : public ::testing::Test {
 protected:
  void SetUp() override { context = RenderContext::create().value(); }

  QImage paint(LineRenderer& renderer, std::vector<VisibleRow>& rows, LineFrame frame = {}) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter painter(&image);
    frame.rows = &rows;
    frame.count = rows.size();
    renderer.paintFrame(painter, QSizeF(kWidth, kHeight), frame);
    return image;
  }

  // The same rows as a text layout of each draws them, on the renderer's background.
  QImage paintWithLayouts(const std::vector<VisibleRow>& rows) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), context->color(kViewBackground));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      QTextLayout layout(QString::fromStdU16String(rows[i].text), context->textFormat.font);
      QTextOption option;
      option.setWrapMode(QTextOption::NoWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      QTextLine line = layout.createLine();
      line.setLineWidth(1e7);
      line.setPosition(QPointF(0, 0));
      layout.endLayout();
      const float y = static_cast<float>(i) * context->metrics.lineHeight;
      painter.setPen(context->color(kViewText));
      layout.draw(&painter, QPointF(2, y + context->metrics.baseline - line.ascent()));
    }
    return image;
  }

  static int countColour(const QImage& image, QRgb colour, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.pixel(x, y) == colour) ++count;
    return count;
  }

  int columnX(int column) const { return 2 + static_cast<int>(column * context->metrics.charWidth); }
  int rowHeight() const { return static_cast<int>(context->metrics.lineHeight); }

  std::unique_ptr<RenderContext> context;
};

TEST_F(LineRendererGlyphsTest, PlainRowsNeedNoLayoutAndLookAsALayoutDrawsThem) {
  std::vector<VisibleRow> rows(3);
  rows[0].text = u"2026-12-14T10:00:00.123Z INFO  [main] started, caf\u00e9 \u00fcber";
  rows[1].text = u"    indented {\"key\": [1, 2.5e3]} ~!@#$%^&*()_+|<>?";
  rows[2].text = u"\u0141\u00f3d\u017a \u00c5ngstr\u00f6m \u0259";
  LineRenderer renderer(*context);
  const QImage grid = paint(renderer, rows);
  EXPECT_EQ(renderer.rowLayouts().size(), 0u);
  EXPECT_EQ(renderer.rowLayouts().misses(), 0u);

  // A glyph placed off its column or off the baseline changes hundreds of pixels; rounding in the
  // rasterizer changes a handful.
  const QImage laidOut = paintWithLayouts(rows);
  const QRgb background = context->color(kViewBackground).rgb();
  int differing = 0;
  int inked = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (grid.pixel(x, y) != laidOut.pixel(x, y)) ++differing;
      if (laidOut.pixel(x, y) != background) ++inked;
    }
  }
  EXPECT_GT(inked, 1000);
  EXPECT_LE(differing, 8);
}

TEST_F(LineRendererGlyphsTest, ARowWithACharacterOnlyALayoutDrawsGoesThroughOne) {
  const std::vector<std::u16string> texts = {
      u"soft\u00adhyphen",  // drawn as nothing by a layout
      u"bell \u0007 here",  // a control character
  };
  for (const std::u16string& text : texts) {
    std::vector<VisibleRow> rows(1);
    rows[0].text = text;
    LineRenderer renderer(*context);
    paint(renderer, rows);
    EXPECT_EQ(renderer.rowLayouts().misses(), 1u) << std::string(text.begin(), text.end());
  }
}

TEST_F(LineRendererGlyphsTest, StyledSpansAreDrawnInTheirColoursAndTheRestInTheTextColour) {
  std::vector<VisibleRow> rows(1);
  rows[0].text = u"AAAA BBBB CCCC DDDD";
  // An earlier span under a later one takes the later one's colour where they overlap, as a layout's
  // formats do; style 0 leaves the colour as it is.
  rows[0].styles = {{5, 14, static_cast<TextStyle>(3)},
                    {10, 14, static_cast<TextStyle>(7)},
                    {15, 19, static_cast<TextStyle>(0)}};
  LineRenderer renderer(*context);
  const QImage image = paint(renderer, rows);
  const QRgb text = context->color(kViewText).rgb();
  const QRgb three = context->color(kFirstTokenEntry + 3).rgb();
  const QRgb seven = context->color(kFirstTokenEntry + 7).rgb();
  ASSERT_NE(three, seven);
  const auto cells = [&](int from, int to) {
    return QRect(columnX(from), 0, columnX(to) - columnX(from) - 1, rowHeight() - 1);
  };
  EXPECT_GT(countColour(image, text, cells(0, 4)), 0);
  EXPECT_EQ(countColour(image, three, cells(0, 4)), 0);
  EXPECT_GT(countColour(image, three, cells(5, 9)), 0);
  EXPECT_EQ(countColour(image, text, cells(5, 9)), 0);
  EXPECT_GT(countColour(image, seven, cells(10, 14)), 0);
  EXPECT_EQ(countColour(image, three, cells(10, 14)), 0);
  EXPECT_GT(countColour(image, text, cells(15, 19)), 0);
}

TEST_F(LineRendererGlyphsTest, LineNumbersAreRightAlignedInTheirColumn) {
  std::vector<VisibleRow> rows(2);
  rows[0].text = u"first";
  rows[0].lineNumber = 7;
  rows[0].lineNumberKnown = true;
  rows[1].text = u"second";
  rows[1].lineNumber = 12345;
  rows[1].lineNumberKnown = true;
  LineFrame frame;
  frame.showLineNumbers = true;
  frame.numberWidth = 6 * context->metrics.charWidth;
  frame.gutterWidth = frame.numberWidth + context->metrics.charWidth;
  LineRenderer renderer(*context);
  const QImage image = paint(renderer, rows, frame);
  const QRgb gutterText = context->color(kPaletteGutterText).rgb();
  const int right = static_cast<int>(frame.numberWidth);
  const int digit = static_cast<int>(context->metrics.charWidth);
  const int h = rowHeight();
  // "7" takes the last digit's place only; "12345" reaches five digits to the left.
  EXPECT_GT(countColour(image, gutterText, QRect(right - digit, 0, digit, h - 1)), 0);
  EXPECT_EQ(countColour(image, gutterText, QRect(0, 0, right - digit - 1, h - 1)), 0);
  EXPECT_GT(countColour(image, gutterText, QRect(right - 5 * digit, h, digit, h - 1)), 0);
  EXPECT_EQ(countColour(image, gutterText, QRect(0, h, right - 5 * digit - 2, h - 1)), 0);
  EXPECT_EQ(renderer.rowLayouts().size(), 0u);
}

}  // namespace
}  // namespace qv
