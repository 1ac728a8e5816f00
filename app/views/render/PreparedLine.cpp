/*
 * Lays a line out once and keeps either its glyph runs or a static text for the whole line, which
 * draw then paints; a changed text or font needs prepare again.
 */
#include "app/views/render/PreparedLine.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

#include "app/views/render/GlyphTileSet.h"

namespace qv {

void PreparedLine::prepare(const QString& text, const QFont& font) {
  text_ = text;
  runs_.clear();
  byRuns_ = false;
  fallback_ = QStaticText();
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    // With wrapping off, zero width breaks nothing and leaves alignment no spare room to shift the
    // text.
    line.setLineWidth(0);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
  runs_ = layout.glyphRuns();
  // A line separator ends the first line early: "a", U+2028, "b" covers fewer than its three
  // units, so runs would lose the "b".
  byRuns_ = line.isValid() && line.textLength() == text.size();
  for (const QGlyphRun& run : runs_)
    if (run.isRightToLeft() || run.overline() || run.underline() || run.strikeOut()) byRuns_ = false;
  if (byRuns_) return;
  runs_.clear();
  fallback_.setTextFormat(Qt::PlainText);
  fallback_.setPerformanceHint(QStaticText::AggressiveCaching);
  fallback_.setText(text);
  // drawStaticText takes the painter's font, so this layout is reused only if the painter carries
  // the same one.
  fallback_.prepare(QTransform(), font);
}

void PreparedLine::draw(QPainter& painter, QPointF topLeft, GlyphTileSet& tiles) const {
  if (!byRuns_) {
    // Also makes drawing before any prepare a no-op.
    if (!text_.isEmpty()) painter.drawStaticText(topLeft, fallback_);
    return;
  }
  for (const QGlyphRun& run : runs_) tiles.drawRun(painter, topLeft, run);
}

}  // namespace qv
