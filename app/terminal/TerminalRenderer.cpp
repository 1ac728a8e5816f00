#include "app/terminal/TerminalRenderer.h"

#include <QColor>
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

// The first 16 colours of the dark and of the light theme.
constexpr std::array<QRgb, 16> kDarkAnsi = {0x0C0C0C, 0xC50F1F, 0x13A10E, 0xC19C00, 0x0037DA, 0x881798,
                                            0x3A96DD, 0xCCCCCC, 0x767676, 0xE74856, 0x16C60C, 0xF9F1A5,
                                            0x3B78FF, 0xB4009E, 0x61D6D6, 0xF2F2F2};
constexpr std::array<QRgb, 16> kLightAnsi = {0x383A42, 0xE45649, 0x50A14F, 0xC18301, 0x0184BC, 0xA626A4,
                                             0x0997B3, 0xFAFAFA, 0x4F525D, 0xDF6C75, 0x98C379, 0xE4C07A,
                                             0x61AFEF, 0xC577DD, 0x56B5C1, 0xFFFFFF};
constexpr double kMinContrast = 2.2;
constexpr double kFaintFade = 0.45;

double linear(double c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// sRGB channel to linear light. Every cell's colours are weighed at every frame: a channel that is one of
// the 256 eight-bit values, as nearly all are, is looked up, with the very value the power gives it.
double linearChannel(float channel) {
  struct Table {
    std::array<float, 256> channel{};
    std::array<double, 256> linear{};
  };
  static const Table kTable = [] {
    Table table;
    for (std::size_t i = 0; i < 256; ++i) {
      table.channel[i] = QColor(static_cast<int>(i), 0, 0).redF();
      table.linear[i] = linear(table.channel[i]);
    }
    return table;
  }();
  const long index = std::lround(channel * 255.0F);
  if (index >= 0 && index < 256 && kTable.channel[static_cast<std::size_t>(index)] == channel)
    return kTable.linear[static_cast<std::size_t>(index)];
  return linear(channel);
}

double luminance(const QColor& color) {
  return 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF()) +
         0.0722 * linearChannel(color.blueF());
}

double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor mix(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

bool isDark(const QColor& background) {
  return luminance(background) < 0.4;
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

QColor terminalPaletteColor(std::uint32_t index, bool dark) {
  if (index < 16) return QColor((dark ? kDarkAnsi : kLightAnsi)[index]);
  if (index < 232) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    const std::uint32_t i = index - 16;
    return QColor(qRgb(kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]));
  }
  const int gray = 8 + 10 * static_cast<int>(index - 232);
  return QColor(qRgb(gray, gray, gray));
}

QColor ensureContrast(const QColor& color, const QColor& background) {
  const double back = luminance(background);
  if (contrast(luminance(color), back) >= kMinContrast) return color;
  const QColor target = back > 0.4 ? QColor(Qt::black) : QColor(Qt::white);
  for (float t = 0.1F; t < 1.0F; t += 0.1F) {
    const QColor candidate = mix(color, target, t);
    if (contrast(luminance(candidate), back) >= kMinContrast) return candidate;
  }
  return target;
}

TerminalCellColors terminalCellColors(const RenderCell& cell, const TerminalColors& colors,
                                      bool reverseVideo) {
  const bool dark = isDark(colors.background);
  const bool inverse = (cell.flags & terminal_flags::kInverse) != 0;
  const bool plain = terminal_color::kind(cell.bg) == 0 && !inverse;
  auto resolve = [&](std::uint32_t value, const QColor& fallback, bool adjust) {
    switch (terminal_color::kind(value)) {
      case 1: {
        const QColor color = terminalPaletteColor(value & 0xFFU, dark);
        return adjust && !reverseVideo ? ensureContrast(color, colors.background) : color;
      }
      case 2:
        return QColor(static_cast<QRgb>(value & 0xFFFFFFU));
      default:
        return fallback;
    }
  };
  const QColor defaultFg = reverseVideo ? colors.background : colors.foreground;
  const QColor defaultBg = reverseVideo ? colors.foreground : colors.background;
  TerminalCellColors out{resolve(cell.fg, defaultFg, plain), resolve(cell.bg, defaultBg, false)};
  if (inverse) std::swap(out.fg, out.bg);
  if ((cell.flags & terminal_flags::kFaint) != 0) out.fg = mix(out.fg, out.bg, kFaintFade);
  if ((cell.flags & terminal_flags::kConcealed) != 0) out.fg = out.bg;
  return out;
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
    const RenderCell& start = frame.at(col, row);
    const QColor bg = terminalCellColors(start, colors, frame.reverseVideo).bg;
    std::int32_t end = col + 1;
    // A cell of the same colours and attributes as the run's first has its background: only the others
    // are looked up.
    const auto sameBackground = [&](const RenderCell& cell) {
      return (cell.fg == start.fg && cell.bg == start.bg && cell.flags == start.flags) ||
             sameRgb(terminalCellColors(cell, colors, frame.reverseVideo).bg, bg);
    };
    while (end < frame.cols && sameBackground(frame.at(end, row))) ++end;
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
    const TerminalCellColors look = terminalCellColors(first, colors, frame.reverseVideo);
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
  painter.save();
  painter.translate(kInset, kInset);
  if (frame.cols > 0 && frame.rows > 0 &&
      frame.cells.size() >= static_cast<std::size_t>(frame.cols) * static_cast<std::size_t>(frame.rows) &&
      frame.spans.size() >= static_cast<std::size_t>(frame.rows)) {
    for (std::int32_t row = 0; row < frame.rows; ++row) drawCells(painter, frame, row, colors);
  }
  if (frame.cursorCol >= 0 && frame.cursorRow >= 0 && frame.cursorCol < frame.cols &&
      frame.cursorRow < frame.rows &&
      frame.cells.size() >= static_cast<std::size_t>(frame.cols) * static_cast<std::size_t>(frame.rows))
    drawCursor(painter, frame, colors);
  painter.restore();
}

void TerminalRenderer::drawCursor(QPainter& painter, const TerminalFrame& frame,
                                  const TerminalColors& colors) {
  const QColor defaultFg = frame.reverseVideo ? colors.background : colors.foreground;
  const QColor defaultBg = frame.reverseVideo ? colors.foreground : colors.background;
  const RenderCell& cell = frame.at(frame.cursorCol, frame.cursorRow);
  // On a wide character the cursor covers both of its cells.
  const int span = cell.width == 2 && frame.cursorCol + 1 < frame.cols ? 2 : 1;
  const QRect cursor(frame.cursorCol * metrics_.width, frame.cursorRow * metrics_.height,
                     span * metrics_.width, metrics_.height);
  if (!frame.focused) {
    painter.setPen(defaultFg);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cursor.adjusted(0, 0, -1, -1));
    return;
  }
  painter.fillRect(cursor, defaultFg);
  if (cell.width == 0 || cell.codepoint == U' ') return;
  text_.clear();
  appendCodeUnits(text_, cell.codepoint);
  const int face = ((cell.flags & terminal_flags::kBold) != 0 ? 1 : 0) +
                   ((cell.flags & terminal_flags::kItalic) != 0 ? 2 : 0);
  drawRun(painter, text_, face, cursor.left(), cursor.top(), defaultBg);
}

}  // namespace qv
