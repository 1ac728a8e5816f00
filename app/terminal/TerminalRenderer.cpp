#include "app/terminal/TerminalRenderer.h"

#include <QPainter>
#include <QString>

#include <array>

namespace qv::app {
namespace {

constexpr std::array<QRgb, 16> kAnsi = {0x000000, 0xCD3131, 0x0DBC79, 0xE5E510, 0x2472C8, 0xBC3FBC,
                                        0x11A8CD, 0xE5E5E5, 0x666666, 0xF14C4C, 0x23D18B, 0xF5F543,
                                        0x3B8EEA, 0xD670D6, 0x29B8DB, 0xFFFFFF};

QRgb paletteColor(std::uint32_t index) {
  if (index < 16) return kAnsi[index];
  if (index < 232) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    const std::uint32_t i = index - 16;
    return qRgb(kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]);
  }
  const int gray = 8 + 10 * static_cast<int>(index - 232);
  return qRgb(gray, gray, gray);
}

struct CellColors {
  QColor fg;
  QColor bg;
};

CellColors colorsOf(const RenderCell& cell, const TerminalColors& colors, bool reverseVideo) {
  QColor defaultFg = reverseVideo ? colors.background : colors.foreground;
  QColor defaultBg = reverseVideo ? colors.foreground : colors.background;
  CellColors out{terminalColor(cell.fg, defaultFg), terminalColor(cell.bg, defaultBg)};
  if ((cell.flags & terminal_flags::kInverse) != 0) std::swap(out.fg, out.bg);
  if ((cell.flags & terminal_flags::kFaint) != 0) out.fg.setAlpha(150);
  if ((cell.flags & terminal_flags::kConcealed) != 0) out.fg = out.bg;
  return out;
}

bool selected(const TerminalFrame& frame, std::int32_t col, std::int32_t row) {
  const auto& span = frame.spans[static_cast<std::size_t>(row)];
  return span.first >= 0 && col >= span.first && col <= span.second;
}

}  // namespace

QColor terminalColor(std::uint32_t color, const QColor& fallback) {
  switch (terminal_color::kind(color)) {
    case 1:
      return QColor(paletteColor(color & 0xFFU));
    case 2:
      return QColor(static_cast<QRgb>(color & 0xFFFFFFU));
    default:
      return fallback;
  }
}

void paintTerminalFrame(QPainter& painter, const TerminalFrame& frame, const QFont& font,
                        const TerminalCellMetrics& metrics, const TerminalColors& colors) {
  QFont bold = font;
  bold.setBold(true);
  QFont italic = font;
  italic.setItalic(true);
  QString run;
  for (std::int32_t row = 0; row < frame.rows; ++row) {
    const int y = row * metrics.height;
    // Runs of cells that look alike are drawn with one call each.
    for (std::int32_t col = 0; col < frame.cols;) {
      const RenderCell& first = frame.at(col, row);
      const bool isSelected = selected(frame, col, row);
      const CellColors look = colorsOf(first, colors, frame.reverseVideo);
      std::int32_t end = col;
      run.clear();
      while (end < frame.cols) {
        const RenderCell& cell = frame.at(end, row);
        if (cell.fg != first.fg || cell.bg != first.bg || cell.flags != first.flags ||
            selected(frame, end, row) != isSelected)
          break;
        if (cell.width != 0) {
          const char32_t c = cell.codepoint;
          run += QString::fromUcs4(&c, 1);
          if (cell.width == 2) run += QChar(u' ');  // keeps the columns of the run
        }
        ++end;
      }
      const QRect cells(col * metrics.width, y, (end - col) * metrics.width, metrics.height);
      painter.fillRect(cells, isSelected ? colors.selection : look.bg);
      if (!run.trimmed().isEmpty()) {
        painter.setFont((first.flags & terminal_flags::kBold) != 0     ? bold
                        : (first.flags & terminal_flags::kItalic) != 0 ? italic
                                                                       : font);
        painter.setPen(look.fg);
        painter.drawText(QPoint(cells.left(), y + metrics.ascent), run);
        if ((first.flags & terminal_flags::kUnderline) != 0)
          painter.drawLine(cells.left(), y + metrics.ascent + 2, cells.right(), y + metrics.ascent + 2);
        if ((first.flags & terminal_flags::kCrossedOut) != 0)
          painter.drawLine(cells.left(), y + metrics.height / 2, cells.right(), y + metrics.height / 2);
      }
      col = end;
    }
  }
  if (frame.cursorCol >= 0 && frame.cursorRow >= 0) {
    const QRect cursor(frame.cursorCol * metrics.width, frame.cursorRow * metrics.height, metrics.width,
                       metrics.height);
    if (frame.focused) {
      painter.fillRect(cursor, QColor(colors.cursor.red(), colors.cursor.green(), colors.cursor.blue(), 128));
    } else {
      painter.setPen(colors.cursor);
      painter.drawRect(cursor.adjusted(0, 0, -1, -1));
    }
  }
}

}  // namespace qv::app
