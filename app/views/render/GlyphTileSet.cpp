#include "app/views/render/GlyphTileSet.h"

#include <QPainter>

namespace qv {

namespace {

// Past this many fonts the set starts again: texts of many scripts would otherwise keep every one.
constexpr std::size_t kMostFonts = 16;

}  // namespace

GlyphTiles& GlyphTileSet::tilesOf(const QRawFont& font) {
  for (auto& [known, tiles] : fonts_)
    if (known == font) return *tiles;
  if (fonts_.size() >= kMostFonts) fonts_.clear();
  auto tiles = std::make_unique<GlyphTiles>();
  tiles->useWhenIdle(font);
  fonts_.emplace_back(font, std::move(tiles));
  return *fonts_.back().second;
}

bool GlyphTileSet::blends(const QRawFont& font) const {
  for (const auto& [known, tiles] : fonts_)
    if (known == font) return tiles->usable();
  return false;
}

void GlyphTileSet::drawRun(QPainter& painter, QPointF origin, const QGlyphRun& run) {
  const QList<quint32> glyphs = run.glyphIndexes();
  if (glyphs.isEmpty()) return;
  // Runs the tiles do not know how to draw as Qt does: Qt draws them.
  const bool plain = !run.overline() && !run.underline() && !run.strikeOut() && !run.isRightToLeft() &&
                     run.flags() == QGlyphRun::GlyphRunFlags();
  if (plain && tilesOf(run.rawFont()).draw(painter, origin, glyphs, run.positions())) return;
  painter.drawGlyphRun(origin, run);
}

}  // namespace qv
