#pragma once
// The glyph tiles of every font a set of texts is drawn in: a text's glyph runs may come from fallback
// fonts besides its own, and each font is looked into once.

#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>

#include <memory>
#include <utility>
#include <vector>

#include "app/views/render/GlyphTiles.h"

class QPainter;

namespace qv {

class GlyphTileSet {
 public:
  // Draws the run at `origin` in the painter's pen: from tiles where they give Qt's pixels, else by Qt.
  void drawRun(QPainter& painter, QPointF origin, const QGlyphRun& run);
  // Whether the font's glyphs are blended here: it was drawn in, its look-up is done and it agreed.
  bool blends(const QRawFont& font) const;

 private:
  GlyphTiles& tilesOf(const QRawFont& font);

  std::vector<std::pair<QRawFont, std::unique_ptr<GlyphTiles>>> fonts_;
};

}  // namespace qv
