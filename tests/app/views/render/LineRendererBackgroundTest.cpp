// A whole frame gets its background row by row; it looks exactly as the same frame painted over one fill
// of the view, as a frame repainting a region is.

#include "app/views/render/LineRenderer.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/views/render/LineFrame.h"
#include "app/views/render/RenderContext.h"

namespace qv {
namespace {

QImage painted(const RenderContext& context, const LineFrame& frame, QSize size, qreal ratio, bool asRegion) {
  QImage image(size * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::magenta);
  LineFrame shown = frame;
  // Every row intersects the region: only the way the background is filled differs.
  if (asRegion) shown.dirty = QRegion(0, 0, size.width(), size.height());
  LineRenderer renderer(context);
  QPainter painter(&image);
  renderer.paintFrame(painter, QSizeF(size), shown);
  return image;
}

TEST(LineRendererBackgroundTest, AWholeFrameLooksAsOnePaintedOverASingleFill) {
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::vector<VisibleRow> rows(6);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].text = u"2026-12-14T10:00:00.123Z INFO  [main] order served in 42 ms gyq";
    rows[i].styles = {{25, 29, TextStyle{3}}};
    rows[i].lineNumber = 90 + i;
    rows[i].lineNumberKnown = true;
  }
  rows[2].highlights = {{5, 12, 0}, {30, 34, 1}};
  rows[4].continuation = true;
  LineFrame frame;
  frame.rows = &rows;
  frame.count = rows.size();
  frame.showLineNumbers = true;
  frame.numberWidth = 30;
  frame.gutterWidth = 34;
  frame.caretInFrame = true;
  frame.caretVisible = true;
  frame.caretRow = 3;
  frame.caretColumn = 8;
  frame.showBand = true;
  frame.bandFirstRow = 3;
  frame.bandLastRow = 4;
  frame.badgeText = u"PAUSED";
  const float rowHeight = context->metrics.lineHeight;
  // Rows that fill the view, a part row at its foot, and fewer rows than the view holds.
  const int heights[] = {static_cast<int>(6 * rowHeight), static_cast<int>(4.5f * rowHeight),
                         static_cast<int>(9 * rowHeight) + 3};
  for (const qreal ratio : {1.0, 2.0}) {
    for (const int height : heights) {
      const QSize size(420, height);
      EXPECT_EQ(painted(*context, frame, size, ratio, false), painted(*context, frame, size, ratio, true))
          << "height " << height << " at ratio " << ratio;
    }
  }
}

}  // namespace
}  // namespace qv
