#pragma once
// A panel's texts measured, shortened and laid out once: a caret move gives the Inspector and the Record
// pane's summary new content that is mostly the same texts as before, and shaping each of them again for
// every layout and every paint was most of their cost. A one-line text is drawn from its prepared glyphs;
// a text a one-line layout would not draw as it stands (a line break, a tab, a control) is drawn as
// before.

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>

#include <vector>

#include "app/views/render/GlyphTileSet.h"
#include "app/views/render/KeptInOrder.h"
#include "app/views/render/PreparedLine.h"

class QPainter;

namespace qv {

class PreparedTexts {
 public:
  // The advance of the text in the font, as QFontMetrics::horizontalAdvance gives it.
  int width(const QFont& font, const QString& text);
  // The same advance unrounded, as QFontMetricsF::horizontalAdvance gives it.
  qreal advance(const QFont& font, const QString& text);
  // The text shortened to `room` pixels, as QFontMetrics::elidedText gives it.
  // A copy (shared, not deep): a reference into the cache would not outlive the next insertion.
  QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, int room);
  // The height of the text wrapped at words to `room` pixels with its tabs expanded, as
  // QFontMetrics::boundingRect gives it.
  int wrappedHeight(const QFont& font, const QString& text, int room);
  // Draws the text in the rectangle as QPainter::drawText(rect, flags, text) does for one line, in the
  // painter's pen; the painter's font must be `font`.
  void draw(QPainter& painter, const QRect& rect, int flags, const QFont& font, const QString& text);

 private:
  struct Entry {
    int width = -1;
    qreal advance = -1;  // unrounded, as a text layout places an aligned line by it
    int height = -1;
    bool elidedReady = false;
    QString elided;
    PreparedLine prepared;
    bool preparedReady = false;
  };
  struct Key {
    int font = 0;  // the index of the font in fonts_
    int use = 0;   // the width and drawing, the wrapped height, or the elision mode
    int room = 0;
    QString text;
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) {
    return qHashMulti(seed, key.font, key.use, key.room, key.text);
  }
  Entry& entry(const QFont& font, const QString& text, int use, int room);
  // The entry of the text's width and glyphs, measured.
  Entry& measured(const QFont& font, const QString& text);

  // The few fonts the view paints with, told apart by comparison rather than by their key text.
  std::vector<QFont> fonts_;
  // Enough for every text of several panels' contents.
  static constexpr qsizetype kMaxEntries = 4096;
  KeptInOrder<Key, Entry> entries_{kMaxEntries};
  GlyphTileSet tiles_;
};

}  // namespace qv
