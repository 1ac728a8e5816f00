#pragma once
// The glyphs of one font for the characters the view draws on its column grid (U+0000 to U+02FF), looked
// up once per font. A row made only of them is drawn as glyph runs at its columns, with no text layout
// (no itemizing, shaping or allocation of a layout per row); a character the font has no glyph of, or
// one a text layout would not draw as a plain glyph (controls, the soft hyphen), has glyph 0 and sends
// its row through a text layout.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/views/render/GlyphTiles.h"

class QPainter;

namespace qv {

class GridGlyphs {
 public:
  static constexpr char16_t kLastUnit = 0x02FF;

  // Looks the glyphs of `font` up again when the generation changed since the last use.
  void use(const QFont& font, std::uint64_t generation);
  bool usable() const { return usable_; }
  // The font's ascent and descent, as a text layout of it measures its line.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }

  std::uint32_t glyphOf(char16_t unit) const { return unit <= kLastUnit ? glyphs_[unit] : 0; }
  float advanceOf(char16_t unit) const { return unit <= kLastUnit ? advances_[unit] : 0; }
  // Whether every unit of the text has a glyph.
  bool covers(std::u16string_view text) const;
  // The sum of the units' advances.
  float width(std::u16string_view text) const;

  // Starts a run of glyphs drawn from `origin` (on the baseline); spaces are left out.
  void beginRun();
  void add(char16_t unit, float x);
  // Draws the run in the painter's pen, when it has glyphs: blended here where that gives Qt's pixels.
  void drawRun(QPainter& painter, QPointF origin);

 private:
  std::uint64_t generation_ = 0;
  bool usable_ = false;
  float ascent_ = 0;
  float descent_ = 0;
  QRawFont raw_;
  std::array<std::uint32_t, kLastUnit + 1> glyphs_{};
  std::array<float, kLastUnit + 1> advances_{};
  std::vector<quint32> runGlyphs_;
  std::vector<QPointF> runPositions_;
  QGlyphRun run_;
  GlyphTiles tiles_;
};

}  // namespace qv
