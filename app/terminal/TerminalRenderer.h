#pragma once
// Paints a captured terminal frame with QPainter: backgrounds in runs, text in runs of one style, the
// selection, the cursor and the notice box.

#include <QColor>
#include <QFont>

#include <cstdint>

#include "terminal/query/TerminalFrame.h"

class QPainter;

namespace qv::app {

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

// The colour of a terminal colour value: the xterm palette for indexes, the value for direct colours,
// `fallback` for the default colour.
QColor terminalColor(std::uint32_t color, const QColor& fallback);

void paintTerminalFrame(QPainter& painter, const TerminalFrame& frame, const QFont& font,
                        const TerminalCellMetrics& metrics, const TerminalColors& colors);

}  // namespace qv::app
