#pragma once
// The view's glyphs blended onto a 32-bit image by the view itself. Qt's raster engine blends a glyph one
// pixel at a time, branching on each pixel's coverage; a page of log text is some half a million such
// pixels, most of a frame that shows new rows. Here each glyph's coverage is rendered by Qt once for
// every sub-pixel position the font engine tells apart, and blended eight pixels at a time (four without
// AVX2) with the very
// arithmetic of Qt's blend, so the pixels are Qt's own. Where that cannot be known to hold (a font whose
// sample text does not come out the same both ways, sub-pixel colour antialiasing, a scaled or
// semi-transparent painter, another paint device or composition mode) the caller lets Qt draw.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRawFont>
#include <QRect>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

class QImage;
class QPainter;

namespace qv {

// One glyph's coverage over pixels of an image: `rows` rows of `width` pixels.
struct GlyphBlit {
  std::uint32_t* pixels;
  const std::uint8_t* coverage;
  int width;
  int rows;
  int coverageStride;
};

class GlyphTiles {
 public:
  // How long after a draw that made new tiles the glyphs drawn start to be completed: a frame that
  // follows a key press at once has painted by then.
  static constexpr int kCompleteAfterMs = 30;

  GlyphTiles() = default;
  // The look-up waiting for the window's events holds on to this object.
  GlyphTiles(const GlyphTiles&) = delete;
  GlyphTiles& operator=(const GlyphTiles&) = delete;

  // Starts over for `font`: the sub-pixel positions it tells apart are found and a sample is drawn both
  // ways; usable() says whether they agreed.
  void use(const QRawFont& font);
  // The same once the window's events are handled: a font's look-up takes a few milliseconds, which a
  // frame the user waits for (the first paint of a view, of a new font) should not. Until then, and
  // without an event loop, Qt draws the font.
  void useWhenIdle(const QRawFont& font);
  bool usable() const { return usable_; }

  // Draws the glyphs at `origin` + their positions in the painter's pen, as QPainter::drawGlyphRun would;
  // false, having drawn nothing, where this painter needs Qt's own drawing.
  bool draw(QPainter& painter, QPointF origin, std::span<const quint32> glyphs,
            std::span<const QPointF> positions);
  bool draw(QPainter& painter, QPointF origin, const QList<quint32>& glyphs,
            const QList<QPointF>& positions) {
    return draw(painter, origin, std::span<const quint32>(glyphs.constData(), glyphs.size()),
                std::span<const QPointF>(positions.constData(), positions.size()));
  }
  // Makes the tiles still missing of up to `mostGlyphs` of the glyphs drawn so far and of the printable
  // ASCII ones, at every sub-pixel class: a glyph shown once comes back at other positions (a row that
  // scrolls sideways, a value of another width), and a frame that has to make its tiles first waits for
  // Qt to render each. use() and a draw that made new tiles ask for this once the window's events left
  // it some time; true while glyphs are left.
  bool completeDrawnGlyphs(std::size_t mostGlyphs);

 private:
  // A glyph's coverage at one sub-pixel position, cut to its inked pixels; left and top are from the
  // whole pixel of the glyph's origin.
  struct Tile {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> coverage;
  };

  struct Placed {
    std::size_t slot = 0;
    int x = 0;  // the whole pixel of the glyph's origin, then its tile's corner
    int y = 0;
  };

  // A tile to make: the glyph at the first fraction of its sub-pixel classes, and its slot.
  struct Wanted {
    quint32 glyph = 0;
    int xFraction = 0;
    int yFraction = 0;
    std::size_t slot = 0;
  };

  // Called for every glyph drawn.
  std::size_t slotOf(quint32 glyph, int xFraction, int yFraction) const {
    return static_cast<std::size_t>(glyph) * static_cast<std::size_t>(slotsPerGlyph_) +
           xSlot_[static_cast<std::size_t>(xFraction)] * ySlots_ +
           ySlot_[static_cast<std::size_t>(yFraction)];
  }
  // Makes the tiles of wanted_ into their slots; false, and the font left to Qt, where one cannot be
  // known.
  bool makeTiles();
  // Qt's coverage of each wanted glyph, all drawn in one image; false when a glyph's pixels are not one
  // grey coverage (colour antialiasing) or its ink is cut off.
  bool renderTiles(const std::vector<Wanted>& wanted, std::vector<Tile>& tiles) const;
  // The ink of the glyph drawn in `box` with its origin at `origin` (from the box's corner); false when it
  // is not one grey coverage or reaches the box's edge.
  static bool cutTile(const QImage& image, const QRect& box, QPoint origin, Tile& tile);
  // False where the probe glyph is not drawn in one grey coverage.
  bool findSubPixelClasses();
  // Forgets the tiles of the font before and any look-up still waiting.
  void start(const QRawFont& font);
  bool drawsAsQt();
  // Whether any sub-pixel class of the glyph has its tile made or being made.
  bool hasAnyTile(quint32 glyph) const;
  // Completes the glyphs drawn since, a few at a time, once the window's events left it some time.
  void completeLater(int afterMs = kCompleteAfterMs);

  QRawFont font_;
  std::unique_ptr<QObject> idle_;  // the context of the look-up that waits, made on first use
  std::uint64_t asked_ = 0;
  bool usable_ = false;
  // For each 1/64 of a pixel the first fraction the font engine draws alike.
  std::array<std::uint8_t, 64> xClass_{};
  std::array<std::uint8_t, 64> yClass_{};
  // Each sub-pixel class's slot among a glyph's.
  std::array<std::uint8_t, 64> xSlot_{};
  std::array<std::uint8_t, 64> ySlot_{};
  std::size_t ySlots_ = 1;
  int slotsPerGlyph_ = 1;
  // The tiles in the order they were made (where they stay), and for each glyph's slot its tile's number
  // from 1 (0: not made yet).
  std::deque<Tile> tiles_;
  std::vector<std::uint32_t> slots_;
  std::vector<QRect> clipRects_;
  std::vector<Placed> placed_;
  std::vector<Wanted> wanted_;
  std::vector<GlyphBlit> blits_;
  // Glyphs whose first tile was made, whose other classes are not made yet.
  std::vector<quint32> toComplete_;
  bool completionAsked_ = false;
};

}  // namespace qv
