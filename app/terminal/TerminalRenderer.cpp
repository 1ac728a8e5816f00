#include "app/terminal/TerminalRenderer.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include <cmath>
#include <memory>

#include "ui/base/QtText.h"

namespace qv {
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

bool sameRgb(const QColor& a, const QColor& b) {
  return a.rgb() == b.rgb();
}

bool printableAscii(const RenderCell& cell) {
  return cell.width == 1 && cell.codepoint >= 0x20 && cell.codepoint <= 0x7E;
}

void appendCodeUnits(std::u16string& out, char32_t c) {
  if (c > 0xFFFF) {
    out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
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

void TerminalRenderer::setFont(const QFont& font, const TerminalCellMetrics& metrics) {
  for (int face = 0; face < 4; ++face) {
    faces_[face] = font;
    faces_[face].setBold((face & 1) != 0);
    faces_[face].setItalic((face & 2) != 0);
  }
  metrics_ = metrics;
  ++generation_;
}

void TerminalRenderer::drawRun(QPainter& painter, std::u16string_view text, int face, int x, int y,
                               const QColor& color) {
  GridGlyphs& grid = grids_[static_cast<std::size_t>(face)];
  grid.use(faces_[static_cast<std::size_t>(face)], generation_);
  if (grid.covers(text)) {
    grid.beginRun();
    for (std::size_t i = 0; i < text.size(); ++i)
      grid.add(text[i], static_cast<float>(i) * static_cast<float>(metrics_.width));
    painter.setPen(color);
    grid.drawRun(painter, QPointF(x, y + metrics_.ascent));
    return;
  }
  // The face leads the key: a run's text never holds the control character it is written as.
  key_.assign(1, static_cast<char16_t>(face + 1));
  key_.append(text);
  const QTextLayout* layout = runs_.find(key_);
  if (layout == nullptr) {
    auto made = std::make_unique<QTextLayout>(ui::toQString(text), faces_[static_cast<std::size_t>(face)]);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    made->setTextOption(option);
    made->setCacheEnabled(true);
    made->beginLayout();
    QTextLine line = made->createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    made->endLayout();
    layout = runs_.add(key_, std::move(made));
  }
  const QTextLine line = layout->lineAt(0);
  if (!line.isValid()) return;
  painter.setPen(color);
  // On the grid's baseline, even when a fallback font made the line's ascent larger.
  layout->draw(&painter, QPointF(x, y + metrics_.ascent - line.ascent()));
}

void TerminalRenderer::drawCells(QPainter& painter, const TerminalFrame& frame, std::int32_t row,
                                 const TerminalColors& colors) {
  const int y = row * metrics_.height;
  const QColor defaultBg = frame.reverseVideo ? colors.foreground : colors.background;
  // Backgrounds: one fill per run of one colour, none for the default colour.
  for (std::int32_t col = 0; col < frame.cols;) {
    const QColor bg = colorsOf(frame.at(col, row), colors, frame.reverseVideo).bg;
    std::int32_t end = col + 1;
    while (end < frame.cols && sameRgb(colorsOf(frame.at(end, row), colors, frame.reverseVideo).bg, bg))
      ++end;
    if (!sameRgb(bg, defaultBg))
      painter.fillRect(QRect(col * metrics_.width, y, (end - col) * metrics_.width, metrics_.height), bg);
    col = end;
  }
  const auto& span = frame.spans[static_cast<std::size_t>(row)];
  if (span.first >= 0 && span.second >= span.first) {
    painter.fillRect(QRect(span.first * metrics_.width, y, (span.second - span.first + 1) * metrics_.width,
                           metrics_.height),
                     colors.selection);
  }
  // Text: printable ASCII of one look in one run, any other character alone over its cells.
  for (std::int32_t col = 0; col < frame.cols;) {
    const RenderCell& first = frame.at(col, row);
    if (first.width == 0) {
      ++col;
      continue;
    }
    std::int32_t end = col + 1;
    std::int32_t cells = std::max<std::int32_t>(first.width, 1);
    text_.clear();
    appendCodeUnits(text_, first.codepoint);
    if (printableAscii(first)) {
      while (end < frame.cols) {
        const RenderCell& cell = frame.at(end, row);
        if (!printableAscii(cell) || cell.fg != first.fg || cell.bg != first.bg || cell.flags != first.flags)
          break;
        text_.push_back(static_cast<char16_t>(cell.codepoint));
        ++end;
      }
      cells = end - col;
    }
    const CellColors look = colorsOf(first, colors, frame.reverseVideo);
    const int x = col * metrics_.width;
    const bool concealed = (first.flags & terminal_flags::kConcealed) != 0;
    if (!concealed && text_.find_first_not_of(u' ') != std::u16string::npos) {
      const int face = ((first.flags & terminal_flags::kBold) != 0 ? 1 : 0) +
                       ((first.flags & terminal_flags::kItalic) != 0 ? 2 : 0);
      drawRun(painter, text_, face, x, y, look.fg);
    }
    const int width = cells * metrics_.width;
    if ((first.flags & terminal_flags::kUnderline) != 0)
      painter.fillRect(QRect(x, y + std::min(metrics_.ascent + 2, metrics_.height - 1), width, 1), look.fg);
    if ((first.flags & terminal_flags::kCrossedOut) != 0) {
      const int at = static_cast<int>(std::lround(metrics_.height * 0.55));
      painter.fillRect(QRect(x, y + at, width, 1), look.fg);
    }
    col = std::max(end, col + cells);
  }
}

void TerminalRenderer::render(QPainter& painter, const TerminalFrame& frame, const TerminalColors& colors) {
  runs_.beginFrame(generation_);
  const QColor defaultBg = frame.reverseVideo ? colors.foreground : colors.background;
  if (const QPaintDevice* device = painter.device())
    painter.fillRect(QRect(0, 0, device->width(), device->height()), defaultBg);
  if (frame.cols > 0 && frame.rows > 0 &&
      frame.cells.size() >= static_cast<std::size_t>(frame.cols) * static_cast<std::size_t>(frame.rows) &&
      frame.spans.size() >= static_cast<std::size_t>(frame.rows)) {
    for (std::int32_t row = 0; row < frame.rows; ++row) drawCells(painter, frame, row, colors);
  }
  if (frame.cursorCol >= 0 && frame.cursorRow >= 0 && frame.cursorCol < frame.cols &&
      frame.cursorRow < frame.rows) {
    const QRect cursor(frame.cursorCol * metrics_.width, frame.cursorRow * metrics_.height, metrics_.width,
                       metrics_.height);
    if (frame.focused) {
      painter.fillRect(cursor, QColor(colors.cursor.red(), colors.cursor.green(), colors.cursor.blue(), 128));
    } else {
      painter.setPen(colors.cursor);
      painter.drawRect(cursor.adjusted(0, 0, -1, -1));
    }
  }
}

}  // namespace qv
