// Rows painted twice alike are shown from an image after that: every frame still looks exactly as a
// renderer painting it afresh draws it, with the caret where the frame puts it, and a frame whose rows,
// band or gutter changed is painted from them again.

#include "app/views/render/LineRenderer.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/views/render/LineFrame.h"
#include "app/views/render/RenderContext.h"

namespace qv {
namespace {

constexpr int kKeptWidth = 480;
constexpr int kKeptHeight = 90;

QImage paintKept(LineRenderer& renderer, const LineFrame& frame, QSize size = {kKeptWidth, kKeptHeight}) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  renderer.paintFrame(painter, QSizeF(size), frame);
  return image;
}

// The rows with line numbers in the gutter and the caret, with its band, on `caretRow`.
LineFrame numberedRows(const std::vector<VisibleRow>& rows, std::uint64_t caretRow) {
  LineFrame frame;
  frame.rows = &rows;
  frame.count = rows.size();
  frame.showLineNumbers = true;
  frame.numberWidth = 30;
  frame.gutterWidth = 34;
  frame.caretInFrame = true;
  frame.caretVisible = true;
  frame.caretRow = caretRow;
  frame.showBand = true;
  frame.bandFirstRow = frame.bandLastRow = caretRow;
  return frame;
}

TEST(LineRendererKeptRowsTest, EveryFrameLooksAsAFreshlyPaintedOne) {
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::vector<VisibleRow> rows(3);
  rows[0].text = u"2026-12-14T10:00:00.123Z INFO  [main] started";
  rows[0].styles = {{25, 29, TextStyle{3}}};
  rows[0].lineNumber = 7;
  rows[0].lineNumberKnown = true;
  rows[1].text = u"2026-12-14T10:00:01.000Z WARN  [main] caf\u00e9 \u0259 \u4e2d";
  rows[1].lineNumber = 8;
  rows[1].lineNumberKnown = true;
  rows[2].text = u"    a continued row";
  rows[2].continuation = true;
  LineFrame base = numberedRows(rows, 1);
  base.badgeText = u"PAUSED";

  struct Step {
    const char* what;
    std::function<void(LineFrame&)> change;
  };
  const std::vector<Step> steps = {
      {"first frame", [](LineFrame&) {}},
      {"the same again", [](LineFrame&) {}},
      {"caret moved", [](LineFrame& f) { f.caretColumn = 30; }},
      {"caret hidden by the blink", [](LineFrame& f) { f.caretVisible = false; }},
      {"caret on a layout row", [](LineFrame& f) { f.caretColumn = 42; }},
      {"caret on another row", [](LineFrame& f) { f.caretRow = 0; }},
      {"band moved", [](LineFrame& f) { f.bandFirstRow = f.bandLastRow = 0; }},
      {"band moved, again", [](LineFrame& f) { f.bandFirstRow = f.bandLastRow = 0; }},
      {"text changed", [&rows](LineFrame&) { rows[2].text = u"    another row"; }},
      {"text changed, again", [](LineFrame&) {}},
      {"selection",
       [&rows](LineFrame&) {
         rows[0].highlights = {{3, 9, kSelectionHighlight}};
       }},
      {"scrolled", [](LineFrame& f) { f.firstColumn = 4; }},
      {"scrolled, again", [](LineFrame&) {}},
      {"fewer rows", [](LineFrame& f) { f.count = 2; }},
      {"badge", [](LineFrame& f) { f.badgeText = u"LIVE"; }},
  };
  LineRenderer kept(*context);
  LineFrame frame = base;
  for (const Step& step : steps) {
    step.change(frame);
    const QImage shown = paintKept(kept, frame);
    const bool caretDrawn = kept.caretDrawn();
    const float caretX = kept.caretX();
    LineRenderer fresh(*context);
    EXPECT_EQ(shown, paintKept(fresh, frame)) << step.what;
    EXPECT_EQ(caretDrawn, fresh.caretDrawn()) << step.what;
    if (fresh.caretLocated()) {
      EXPECT_EQ(caretX, fresh.caretX()) << step.what;
    }
  }
}

TEST(LineRendererKeptRowsTest, AnImageFirstPaintedInAPartialFrameHoldsEveryRow) {
  // A caret move repaints only its rows; the image made then must still hold the rows it left alone.
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::vector<VisibleRow> rows(3);
  rows[0].text = u"first row, not in the repainted part";
  rows[1].text = u"second row, where the caret is";
  rows[2].text = u"third row, not in the repainted part";
  LineFrame frame;
  frame.rows = &rows;
  frame.count = rows.size();
  frame.caretInFrame = true;
  frame.caretVisible = true;
  frame.caretRow = 1;
  LineRenderer kept(*context);
  paintKept(kept, frame);
  const float rowHeight = context->metrics.lineHeight > 0 ? context->metrics.lineHeight : 16.0f;
  // Well inside the caret's row: a row whose band touches the region is repainted whole.
  frame.dirty = QRegion(0, static_cast<int>(rowHeight) + 3, kKeptWidth, static_cast<int>(rowHeight) - 6);
  for (int i = 0; i < 8; ++i) paintKept(kept, frame);
  frame.dirty = QRegion();
  LineRenderer fresh(*context);
  EXPECT_EQ(paintKept(kept, frame), paintKept(fresh, frame));
}

TEST(LineRendererKeptRowsTest, AnImageReadyOnlyInPartLooksAsAFreshlyPaintedFrame) {
  // The image's memory is made ready a slice per frame, and a slice ends inside a row: the rows above it
  // come from the image, those below are painted, and the row it cuts is made of both.
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  const QSize size(kKeptWidth, 400);
  std::vector<VisibleRow> rows(30);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].text = u"2026-12-14T10:00:00.123Z INFO  [worker-" + std::u16string(1, u'a' + i % 26) +
                   u"] order served in " + std::u16string(i % 7 + 1, u'9') + u" ms status=200";
    rows[i].styles = {{25, 29, TextStyle{3}}, {31, 40, TextStyle{5}}};
    rows[i].lineNumber = 100 + i;
    rows[i].lineNumberKnown = true;
  }
  LineFrame frame = numberedRows(rows, 2);
  const float rowHeight = context->metrics.lineHeight > 0 ? context->metrics.lineHeight : 16.0f;
  const int caretRowTop = static_cast<int>(rowHeight * 2);

  struct Step {
    const char* what;
    std::function<void(LineFrame&)> change;
  };
  const std::vector<Step> steps = {
      {"first frame", [](LineFrame&) {}},
      {"caret moved", [](LineFrame& f) { f.caretColumn = 5; }},
      {"caret moved again", [](LineFrame& f) { f.caretColumn = 9; }},
      {"caret hidden by the blink", [](LineFrame& f) { f.caretVisible = false; }},
      {"caret on a low row", [](LineFrame& f) { f.caretRow = 20; }},
      {"only the caret's rows repainted",
       [&](LineFrame& f) {
         f.caretRow = 2;
         f.dirty = QRegion(0, caretRowTop, kKeptWidth, static_cast<int>(rowHeight) + 1);
       }},
      {"whole again", [](LineFrame& f) { f.dirty = QRegion(); }},
      {"text changed", [&rows](LineFrame&) { rows[15].text = u"another row"; }},
      {"text changed, again", [](LineFrame&) {}},
      {"and again", [](LineFrame& f) { f.caretColumn = 1; }},
      {"ready whole", [](LineFrame& f) { f.caretColumn = 2; }},
      {"ready whole, again", [](LineFrame& f) { f.caretColumn = 3; }},
  };
  LineRenderer kept(*context);
  for (const Step& step : steps) {
    step.change(frame);
    const QImage shown = paintKept(kept, frame, size);
    LineRenderer fresh(*context);
    LineFrame whole = frame;
    whole.dirty = QRegion();
    const QImage expected = paintKept(fresh, whole, size);
    if (frame.dirty.isEmpty()) {
      EXPECT_EQ(shown, expected) << step.what;
    } else {
      // Outside the repainted part the image keeps what was there: only that part is compared.
      const QRect part = frame.dirty.boundingRect();
      EXPECT_EQ(shown.copy(part), expected.copy(part)) << step.what;
    }
    EXPECT_EQ(kept.caretDrawn(), fresh.caretDrawn()) << step.what;
    if (fresh.caretLocated()) {
      EXPECT_EQ(kept.caretX(), fresh.caretX()) << step.what;
    }
  }
}

TEST(LineRendererKeptRowsTest, RowsThatMovedByWholeRowsLookAsFreshlyPaintedOnes) {
  // A view 400 high shows 25 rows of a 60-row document from `top`; the caret's band is on the view's
  // row `caret`, and a frame repaints (or moves) only the image of its rows.
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  const QSize size(kKeptWidth, 400);
  std::vector<VisibleRow> document(60);
  for (std::size_t i = 0; i < document.size(); ++i) {
    document[i].lineStart = i * 100;
    document[i].nextLine = i * 100 + 100;
    document[i].text = u"2026-12-14T10:00:00.123Z WARN  [worker-" + std::u16string(1, u'a' + i % 26) +
                       u"] order " + std::u16string(i % 9 + 1, u'7') + u" served";
    document[i].styles = {{25, 29, TextStyle{4}}};
    document[i].lineNumber = i + 1;
    document[i].lineNumberKnown = true;
  }
  struct Step {
    const char* what;
    std::size_t top;
    std::uint64_t caret;
    std::size_t rows = 25;  // fewer at the document's end
  };
  // The image's memory is made ready a slice per frame while the rows move (seven frames here), then it
  // is painted whole, and the moves after that move its pixels.
  const std::vector<Step> steps = {
      {"first", 0, 3},           {"one row down", 1, 3},
      {"one row down", 2, 3},    {"one row down", 3, 3},
      {"one row down", 4, 3},    {"one row down", 5, 3},
      {"one row down", 6, 3},    {"one row down", 7, 3},
      {"one row down", 8, 3},    {"one row down", 9, 2},
      {"three down", 12, 5},     {"two up", 10, 7},
      {"a page down", 35, 0},    {"same", 35, 0},
      {"to the end", 40, 0, 20}, {"up from the end", 38, 1, 22},
      {"one down", 39, 19},
  };
  LineRenderer kept(*context);
  std::vector<VisibleRow> rows;
  for (const Step& step : steps) {
    rows.assign(
        document.begin() + static_cast<std::ptrdiff_t>(step.top),
        document.begin() + static_cast<std::ptrdiff_t>(std::min(document.size(), step.top + step.rows)));
    LineFrame frame = numberedRows(rows, step.caret);
    const QImage shown = paintKept(kept, frame, size);
    LineRenderer fresh(*context);
    EXPECT_EQ(shown, paintKept(fresh, frame, size)) << step.what << " at " << step.top;
    EXPECT_EQ(kept.caretDrawn(), fresh.caretDrawn()) << step.what;
    ASSERT_EQ(kept.caretLocated(), fresh.caretLocated()) << step.what;
    if (fresh.caretLocated()) {
      EXPECT_EQ(kept.caretX(), fresh.caretX()) << step.what;
    }
  }
}

}  // namespace
}  // namespace qv
