#pragma once
// One line of text laid out once and drawn from its glyph runs through glyph tiles, where it looks as
// QPainter::drawStaticText draws it; a line a plain left-to-right run cannot stand for (right-to-left
// script, text the layout decorates) is drawn as a static text.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QStaticText>
#include <QString>

class QPainter;

namespace qv {

class GlyphTileSet;

class PreparedLine {
 public:
  void prepare(const QString& text, const QFont& font);
  const QString& text() const { return text_; }

  // Draws the line with its top-left corner at `topLeft` in the painter's pen.
  void draw(QPainter& painter, QPointF topLeft, GlyphTileSet& tiles) const;

 private:
  QString text_;
  QList<QGlyphRun> runs_;
  bool byRuns_ = false;
  QStaticText fallback_;
};

}  // namespace qv
