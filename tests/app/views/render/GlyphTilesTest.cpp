// The view's own glyph blending gives the very pixels of Qt's raster engine: on images of both 32-bit
// formats, at every sub-pixel position, under fractional and cut clips, with glyphs that overlap, and
// through a widget's paint redirection; where a painter needs Qt's own drawing it draws nothing.

#include "app/views/render/GlyphTiles.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "app/views/render/RenderContext.h"

namespace qv {
namespace {

// Draws one run of glyphs twice on equal backgrounds, once through GlyphTiles::draw and once
// through QPainter::drawGlyphRun, and compares the whole images, so a stray pixel outside the text
// fails as well. The fixture loads the view font and hands it to the tiles before any draw. Each
// case is a painter set-up applied alike to both painters. The later tests use tile sets of their
// own to cover a large first draw and tiles made ahead, then check refused painters and a widget
// rendered through a region.
constexpr int kCanvasWidth = 420;
constexpr int kCanvasHeight = 90;

// Parallel lists: positions[i] is the baseline point of glyphs[i], relative to the origin given to
// the draw, so both must grow together.
struct SampleRun {
  QList<quint32> glyphs;
  QList<QPointF> positions;
};

// A line of log text at the font's advances, every glyph shifted by a random fraction of a pixel, some
// pulled onto their neighbour.
SampleRun sampleRun(const QRawFont& font, unsigned seed) {
  const QList<quint32> glyphs = font.glyphIndexesForString(
      QStringLiteral("2026-12-14T10:11:12.345Z WARN [exec-7] c.e.Shop - jqgy@{}[]|WMW timeout after 981ms"));
  const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> shift(0.0, 1.0);
  SampleRun run;
  double x = 0;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    // Index 0 is the font's missing glyph. It is dropped without moving x, so it leaves no gap.
    if (glyphs[i] == 0) continue;
    run.glyphs.push_back(glyphs[i]);
    // The random shift is added to the position only, not to x, so the shifts don't pile up along
    // the line.
    run.positions.push_back(QPointF(x + shift(random), 0));
    // At i = 3, 10, 17 and so on x moves by only 0.4 of the advance: with an advance of 8 the next
    // glyph starts 3.2 further on, over the one before, plus or minus the shifts.
    x += i % 7 == 3 ? advances[i].x() * 0.4 : advances[i].x();
  }
  return run;
}

QImage canvas(QImage::Format format) {
  QImage image(kCanvasWidth, kCanvasHeight, format);
  image.fill(QColor(30, 60, 110));
  return image;
}

class GlyphTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = RenderContext::create().value();
    font_ = QRawFont::fromFont(context_->textFormat.font);
    tiles_.use(font_);
  }

  // The image is taken by value, so the painter detaches it and the caller's copy stays as it was.
  // byTiles works the same way.
  QImage byQt(QImage image, const std::function<void(QPainter&)>& setUp, QPointF origin,
              const SampleRun& run) const {
    QPainter painter(&image);
    setUp(painter);
    QGlyphRun glyphs;
    glyphs.setRawFont(font_);
    glyphs.setGlyphIndexes(run.glyphs);
    glyphs.setPositions(run.positions);
    painter.drawGlyphRun(origin, glyphs);
    // The painter must let go of the image before it is moved out to the caller.
    painter.end();
    return image;
  }

  // Reports through `drawn` whether the tiles took the run. The image is returned in either case,
  // so a refused draw can be checked for leftover pixels.
  QImage byTiles(QImage image, const std::function<void(QPainter&)>& setUp, QPointF origin,
                 const SampleRun& run, bool& drawn) {
    QPainter painter(&image);
    setUp(painter);
    drawn = tiles_.draw(painter, origin, run.glyphs, run.positions);
    painter.end();
    return image;
  }

  std::unique_ptr<RenderContext> context_;
  QRawFont font_;
  GlyphTiles tiles_;
};

TEST_F(GlyphTilesTest, GivesQtsPixels) {
  // Stops here if the font can't be used, since every comparison below would then fail for that
  // one reason.
  ASSERT_TRUE(tiles_.usable()) << "the view font's sample did not come out as Qt draws it";
  struct Case {
    const char* name;
    QImage::Format format;
    std::function<void(QPainter&)> setUp;
  };
  const Case cases[] = {
      {"plain", QImage::Format_RGB32, [](QPainter& p) { p.setPen(QColor(240, 220, 40)); }},
      {"premultiplied", QImage::Format_ARGB32_Premultiplied,
       [](QPainter& p) { p.setPen(QColor(10, 250, 120)); }},
      {"fractional clip", QImage::Format_RGB32,
       [](QPainter& p) {
         p.setPen(Qt::white);
         p.setClipRect(QRectF(37.4, 3.6, 251.3, 60.7));
       }},
      {"clip of two parts", QImage::Format_RGB32,
       [](QPainter& p) {
         p.setPen(Qt::black);
         // The region is set first and then cut by the rectangle, which leaves x 20 to 110 at y
         // 10.5 to 60.5 and x 150 to 350 at y 30 to 60: two parts, one with fractional edges.
         p.setClipRegion(QRegion(20, 0, 90, 70) + QRegion(150, 30, 200, 30));
         p.setClipRect(QRectF(0, 10.5, 400, 50), Qt::IntersectClip);
       }},
      {"moved", QImage::Format_RGB32,
       [](QPainter& p) {
         p.setPen(QColor(200, 80, 255));
         // A shift by whole pixels must still be drawn by the tiles. From the origin (4, 20) the
         // run starts at (-13, 29), so its first glyphs are cut by the left edge.
         p.translate(-17, 9);
       }},
  };
  // These mix whole and fractional values on both axes, a start left of the canvas, and 11.015625,
  // which is 11 and 1/64.
  const QPointF origins[] = {{4, 20}, {6.37, 33.5}, {-3.9, 47.26}, {11.015625, 60.99}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      const SampleRun run = sampleRun(font_, seed);
      for (const QPointF origin : origins) {
        bool drawn = false;
        const QImage tiles = byTiles(canvas(c.format), c.setUp, origin, run, drawn);
        EXPECT_TRUE(drawn) << c.name;
        EXPECT_EQ(tiles, byQt(canvas(c.format), c.setUp, origin, run))
            << c.name << " seed " << seed << " at " << origin.x() << ", " << origin.y();
      }
    }
  }
}

// The tiles a draw lacks are made together, in an image of several rows of glyphs: a first draw of some
// hundreds of glyphs at fractions not met before still gives Qt's pixels.
TEST_F(GlyphTilesTest, AFirstDrawOfManyNewGlyphsGivesQtsPixels) {
  // The two ranges give 94 and 191 characters. Those the font lacks are dropped below, hence the
  // check that more than 200 remain.
  QString text;
  for (char16_t unit = 0x21; unit < 0x7f; ++unit) text += QChar(unit);
  for (char16_t unit = 0xc0; unit < 0x17f; ++unit) text += QChar(unit);
  const QList<quint32> glyphs = font_.glyphIndexesForString(text);
  const QList<QPointF> advances = font_.advancesForGlyphIndexes(glyphs);
  SampleRun run;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> shift(0.0, 1.0);
  double x = 0;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i] == 0) continue;
    run.glyphs.push_back(glyphs[i]);
    // Lines of the canvas's width, one under the other.
    run.positions.push_back(QPointF(std::fmod(x, kCanvasWidth - 30.0) + shift(random),
                                    16.0 * std::floor(x / (kCanvasWidth - 30.0))));
    x += advances[i].x();
  }
  ASSERT_GT(run.glyphs.size(), 200);
  GlyphTiles fresh;
  fresh.use(font_);
  ASSERT_TRUE(fresh.usable());
  const auto setUp = [](QPainter& p) { p.setPen(QColor(250, 250, 250)); };
  QImage tiles(kCanvasWidth, 16 * 14, QImage::Format_RGB32);
  tiles.fill(QColor(30, 60, 110));
  // Taken before anything is painted, so both drawings start from the same plain background.
  QImage qt = tiles;
  {
    QPainter painter(&tiles);
    setUp(painter);
    EXPECT_TRUE(fresh.draw(painter, QPointF(3, 14), run.glyphs, run.positions));
  }
  EXPECT_EQ(tiles, byQt(qt, setUp, QPointF(3, 14), run));
}

// The tiles made ahead, at every sub-pixel class of the glyphs drawn once, a few glyphs a step, are the
// ones a draw at those positions would have made: later draws of the glyphs anywhere give Qt's pixels.
TEST_F(GlyphTilesTest, TilesMadeAheadForDrawnGlyphsGiveQtsPixels) {
  GlyphTiles fresh;
  fresh.use(font_);
  ASSERT_TRUE(fresh.usable());
  const auto setUp = [](QPainter& p) { p.setPen(QColor(240, 220, 40)); };
  {
    QImage image = canvas(QImage::Format_RGB32);
    QPainter painter(&image);
    setUp(painter);
    // Only the glyphs drawn here count as drawn. Every seed uses the same text, so the later runs
    // need these same glyphs at other fractions.
    const SampleRun first = sampleRun(font_, 1);
    ASSERT_TRUE(fresh.draw(painter, QPointF(4, 20), first.glyphs, first.positions));
  }
  // Counts the calls that return true; the first false ends the loop.
  int steps = 0;
  while (fresh.completeDrawnGlyphs(3)) ++steps;
  EXPECT_GT(steps, 3) << "the drawn glyphs were not left to complete a few at a time";
  EXPECT_FALSE(fresh.completeDrawnGlyphs(3)) << "nothing is left once every drawn glyph is complete";
  const QPointF origins[] = {{6.37, 33.5}, {-3.9, 47.26}, {11.015625, 60.99}, {2.75, 18.125}};
  for (unsigned seed = 2; seed <= 6; ++seed) {
    const SampleRun run = sampleRun(font_, seed);
    for (const QPointF origin : origins) {
      QImage tiles = canvas(QImage::Format_RGB32);
      {
        QPainter painter(&tiles);
        setUp(painter);
        EXPECT_TRUE(fresh.draw(painter, origin, run.glyphs, run.positions));
      }
      EXPECT_EQ(tiles, byQt(canvas(QImage::Format_RGB32), setUp, origin, run))
          << "seed " << seed << " at " << origin.x() << ", " << origin.y();
    }
  }
}

TEST_F(GlyphTilesTest, LeavesToQtWhatItCannotDrawAlike) {
  ASSERT_TRUE(tiles_.usable());
  struct Case {
    const char* name;
    QImage::Format format;
    std::function<void(QPainter&)> setUp;
  };
  // Each entry changes one thing from a set-up the tiles accept. The half-pixel move is the
  // counterpart of the whole-pixel one accepted above.
  const Case cases[] = {
      {"scaled", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 2); }},
      {"half a pixel off", QImage::Format_RGB32, [](QPainter& p) { p.translate(0.5, 0); }},
      {"semi-transparent pen", QImage::Format_RGB32,
       [](QPainter& p) { p.setPen(QColor(255, 255, 255, 128)); }},
      {"semi-transparent painter", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); }},
      {"other composition", QImage::Format_RGB32,
       [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }},
      {"no antialiasing", QImage::Format_RGB32,
       [](QPainter& p) { p.setRenderHint(QPainter::TextAntialiasing, false); }},
      {"unpremultiplied image", QImage::Format_ARGB32, [](QPainter& p) { p.setPen(Qt::white); }},
      {"16-bit image", QImage::Format_RGB16, [](QPainter& p) { p.setPen(Qt::white); }},
  };
  const SampleRun run = sampleRun(font_, 9);
  for (const Case& c : cases) {
    bool drawn = true;
    const QImage image = byTiles(canvas(c.format), c.setUp, QPointF(5, 30), run, drawn);
    EXPECT_FALSE(drawn) << c.name;
    // Compared with a new canvas of the same format, so a draw that paints some glyphs and then
    // refuses is caught too.
    EXPECT_EQ(image, canvas(c.format)) << c.name << ": drew although it left the run to Qt";
  }
}

// A widget painted into an image at an offset and through a region goes by the paint redirection and the
// system clip, as the window's backing store does.
class GlyphWidget : public QWidget {
 public:
  // Keeps a reference to the tiles, which must outlive the widget, but its own copies of the font
  // and the run.
  GlyphWidget(GlyphTiles& tiles, const QRawFont& font, SampleRun run)
      : tiles_(tiles), font_(font), run_(std::move(run)) {
    resize(kCanvasWidth - 40, kCanvasHeight - 20);
  }
  bool byTiles = false;
  // Set only when painting by tiles; a paint by Qt leaves the last value.
  bool drawn = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 250, 245));
    painter.setPen(QColor(20, 20, 20));
    // Set after the fill, so the background covers the widget while the text is cut at x = 12.5
    // and 362.5.
    painter.setClipRect(QRectF(12.5, 0, width() - 30, height()));
    const QPointF origin(3.3, 31);
    if (byTiles) {
      drawn = tiles_.draw(painter, origin, run_.glyphs, run_.positions);
      return;
    }
    QGlyphRun glyphs;
    glyphs.setRawFont(font_);
    glyphs.setGlyphIndexes(run_.glyphs);
    glyphs.setPositions(run_.positions);
    painter.drawGlyphRun(origin, glyphs);
  }

 private:
  GlyphTiles& tiles_;
  QRawFont font_;
  SampleRun run_;
};

TEST_F(GlyphTilesTest, DrawsThroughAWidgetsRedirection) {
  ASSERT_TRUE(tiles_.usable());
  GlyphWidget widget(tiles_, font_, sampleRun(font_, 5));
  // In the widget's coordinates: two rectangles meeting at y = 40 form a step, so the system clip
  // isn't a single rectangle.
  const QRegion region = QRegion(0, 0, 150, 40) + QRegion(90, 40, 200, 30);
  const auto render = [&](bool byTiles) {
    widget.byTiles = byTiles;
    QImage image = canvas(QImage::Format_RGB32);
    // Calls paintEvent before returning, so `byTiles` must be set first. Without
    // DrawWindowBackground, the widget's own fill is the only background it paints.
    widget.render(&image, QPoint(17, 9), region, QWidget::DrawChildren);
    return image;
  };
  // Qt's rendering comes first, so `drawn` can only have been set by the tiles' rendering after
  // it.
  const QImage qt = render(false);
  const QImage tiles = render(true);
  EXPECT_TRUE(widget.drawn);
  EXPECT_EQ(tiles, qt);
}

}  // namespace
}  // namespace qv
