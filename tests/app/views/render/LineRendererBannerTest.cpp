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

}  // namespace
}  // namespace qv
