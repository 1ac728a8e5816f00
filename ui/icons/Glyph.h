#pragma once
// The icon glyphs the chrome draws, by their icon-font code points. With an icon face installed the
// glyph is its character; otherwise our own drawing of the same symbol.

#include <QColor>
#include <QRect>

class QPainter;

namespace qv::ui {

enum Glyph : char16_t {
  kGlyphPlus = 0xE710,
  kGlyphClose = 0xE711,
  kGlyphMore = 0xE712,
  kGlyphChevronDown = 0xE70D,
  kGlyphChevronUp = 0xE70E,
  kGlyphMinimize = 0xE921,
  kGlyphRestore = 0xE923,
  kGlyphPinned = 0xE718,
  kGlyphCheck = 0xE73E,
  kGlyphChevronLeft = 0xE76B,
  kGlyphChevronRight = 0xE76C,
  kGlyphHistory = 0xE895,
};

// Draws the glyph centred in `rect` in the theme's small icon font or as our own lines. Returns false
// for a code point that has neither (nothing is drawn).
bool drawGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color);

}  // namespace qv::ui
