#pragma once
// Paints a captured terminal frame with QPainter: backgrounds merged in colour runs, the selection, the
// text in glyph runs, the cursor. A run's laid-out glyphs are kept across frames in a layout cache keyed
// by its text and face, so a line that only moves up the screen as output scrolls is not laid out again.

#include <QColor>
#include <QFont>

#include <array>
#include <cstdint>
#include <string>

#include "app/views/render/GridGlyphs.h"
#include "app/views/render/LayoutCache.h"
#include "terminal/query/TerminalFrame.h"

class QPainter;

namespace qv {

struct TerminalCellMetrics {
  int width = 8;
  int height = 16;
  int ascent = 12;
};

struct TerminalColors {
  QColor foreground;
  QColor background;
  QColor selection;
  QColor cursor;
};

// A colour of the 256-colour palette; the first 16 follow the theme, dark or light.
QColor terminalPaletteColor(std::uint32_t index, bool dark);
// The colour, moved towards black or white until it reads on the background (contrast ratio 2.2).
QColor ensureContrast(const QColor& color, const QColor& background);

struct TerminalCellColors {
  QColor fg;
  QColor bg;
};
// What a cell is drawn in: palette text on the default background is kept readable on the theme,
// inverse swaps, faint fades towards the background, concealed text takes the background.
TerminalCellColors terminalCellColors(const RenderCell& cell, const TerminalColors& colors,
                                      bool reverseVideo);

class TerminalRenderer {
 public:
  // The grid starts this far from the left and top edges.
  static constexpr int kInset = 4;

  // The grid's font and cell size; the bold and italic faces follow the font. Drops every cached run.
  void setFont(const QFont& font, const TerminalCellMetrics& metrics);
  const QFont& font() const { return faces_[0]; }
  const TerminalCellMetrics& metrics() const { return metrics_; }

  // Clears the painter's device to the frame's default background and paints the frame over it.
  void render(QPainter& painter, const TerminalFrame& frame, const TerminalColors& colors);

  const LayoutCache& glyphRuns() const { return runs_; }

 private:
  void drawCells(QPainter& painter, const TerminalFrame& frame, std::int32_t row,
                 const TerminalColors& colors);
  void drawCursor(QPainter& painter, const TerminalFrame& frame, const TerminalColors& colors);
  void drawRun(QPainter& painter, std::u16string_view text, int face, int x, int y, const QColor& color);

  // Indexed by bold + 2 x italic.
  std::array<QFont, 4> faces_;
  // Runs whose characters the face has are drawn glyph by glyph on the cell grid, with no text layout.
  std::array<GridGlyphs, 4> grids_;
  TerminalCellMetrics metrics_;
  LayoutCache runs_;
  std::uint64_t generation_ = 1;
  std::u16string key_;
  std::u16string text_;
};

}  // namespace qv
