#include "app/views/render/LineRenderer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/views/render/LineFrame.h"
#include "app/views/render/RenderContext.h"

namespace qv {
namespace {

QImage painted(const RenderContext& context, const LineFrame& frame) {
  QImage image(600, 200, QImage::Format_ARGB32);
  QPainter painter(&image);
  LineRenderer renderer(context);
  renderer.paintFrame(painter, QSizeF(600, 200), frame);
  return image;
}

bool sameRows(const QImage& a, const QImage& b, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

// A status banner asked to keep the first row clear (an event list's column header) leaves that row as
// it is and stands below it; without the request it stands over the first row.
TEST(LineRendererBannerTest, TheBannerKeepsTheRowsItIsAskedToKeepClear) {
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::vector<VisibleRow> rows(3);
  rows[0].text = u"Time                 Level        Source      Event ID  Message";
  rows[1].text = u"2026-03-01 08:00:00  Information  Service     7036      started";
  rows[2].text = u"2026-03-01 08:00:01  Error        Disk        7         a bad block";
  LineFrame frame;
  frame.rows = &rows;
  frame.count = rows.size();
  const QImage plain = painted(*context, frame);
  const int header = static_cast<int>(context->metrics.lineHeight);

  frame.statusText =
      u"Chunk 3 of 9 is damaged (no chunk signature): 12 records lost; the rest of the log was read.";
  frame.statusBelowRows = 1;
  const QImage kept = painted(*context, frame);
  EXPECT_TRUE(sameRows(plain, kept, 0, header));
  EXPECT_FALSE(sameRows(plain, kept, header, 3 * header));

  frame.statusBelowRows = 0;
  EXPECT_FALSE(sameRows(plain, painted(*context, frame), 0, header));
}

// The corner badge of a narrow view is cut to the view's width less 16 instead of running off its left
// edge; a short one is its text plus 22, 8 from the right edge, a line high plus 6.
TEST(LineRendererBannerTest, TheNoticeBadgeKeepsWithinANarrowView) {
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::vector<VisibleRow> rows(1);
  rows[0].text = u"a line";
  LineFrame frame;
  frame.rows = &rows;
  frame.count = rows.size();
  frame.badgeText = u"PAUSED \u00B7 +1,234,567 new lines since the pause - press End to follow again";
  QImage image(200, 120, QImage::Format_ARGB32);
  QPainter painter(&image);
  LineRenderer renderer(*context);
  renderer.paintFrame(painter, QSizeF(200, 120), frame);
  EXPECT_DOUBLE_EQ(renderer.overlayArea().width(), 200.0 - 16);
  EXPECT_DOUBLE_EQ(renderer.overlayArea().right(), 200.0 - 8);

  const QRectF shortBadge = noticeBadgeRect(50, 10, 600, 16, true);
  EXPECT_DOUBLE_EQ(shortBadge.width(), 72);
  EXPECT_DOUBLE_EQ(shortBadge.right(), 592);
  EXPECT_DOUBLE_EQ(shortBadge.height(), 22);
  const QRectF centred = noticeBadgeRect(50, 8, 600, 16, false);
  EXPECT_DOUBLE_EQ(centred.left(), (600 - 72) / 2.0);
}

}  // namespace
}  // namespace qv
