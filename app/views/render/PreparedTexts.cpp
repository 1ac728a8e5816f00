#include "app/views/render/PreparedTexts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace qv {

namespace {

// More fonts than the view's roles (a theme or a screen change) start the cache afresh.
constexpr std::size_t kMaxFonts = 16;

// Texts a one-line text layout draws other than glyph by glyph: those go through QPainter::drawText.
bool plainLine(const QString& text) {
  return std::none_of(text.begin(), text.end(), [](QChar unit) {
    return unit.unicode() < 0x20 || unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator ||
           unit == QChar::Nbsp || unit.unicode() == 0x00AD ||
           (unit.unicode() >= 0x7F && unit.unicode() <= 0x9F);
  });
}

// The uses of an entry besides the elision modes: the width with the prepared glyphs, and the wrapped
// height at a room.
constexpr int kMeasured = -1;
constexpr int kWrapped = -3;

// U+009C separates a text's variants, of which QFontMetrics::elidedText shows the first.
constexpr QChar kVariantSeparator(0x9C);

}  // namespace

PreparedTexts::Entry& PreparedTexts::entry(const QFont& font, const QString& text, int use, int room) {
  auto known = std::find(fonts_.begin(), fonts_.end(), font);
  if (known == fonts_.end()) {
    if (fonts_.size() >= kMaxFonts) {
      fonts_.clear();
      entries_.clear();
    }
    fonts_.push_back(font);
    known = fonts_.end() - 1;
  }
  Key key{static_cast<int>(known - fonts_.begin()), use, room, text};
  if (Entry* found = entries_.find(key)) return *found;
  return entries_.keep(key, Entry{});
}

PreparedTexts::Entry& PreparedTexts::measured(const QFont& font, const QString& text) {
  Entry& found = entry(font, text, kMeasured, 0);
  // One shaping for both: QFontMetrics rounds the very advance QFontMetricsF gives.
  if (found.width < 0) {
    found.advance = QFontMetricsF(font).horizontalAdvance(text);
    found.width = qRound(found.advance);
  }
  return found;
}

int PreparedTexts::width(const QFont& font, const QString& text) {
  return measured(font, text).width;
}

qreal PreparedTexts::advance(const QFont& font, const QString& text) {
  return measured(font, text).advance;
}

QString PreparedTexts::elided(const QFont& font, const QString& text, Qt::TextElideMode mode, int room) {
  // A text narrower than the room by a pixel is narrower before its width is rounded too: elidedText
  // would return it unchanged, after shaping it once more.
  if (width(font, text) < room && !text.contains(kVariantSeparator)) return text;
  Entry& found = entry(font, text, static_cast<int>(mode), room);
  if (!found.elidedReady) {
    found.elided = QFontMetrics(font).elidedText(text, mode, room);
    found.elidedReady = true;
  }
  return found.elided;
}

int PreparedTexts::wrappedHeight(const QFont& font, const QString& text, int room) {
  Entry& found = entry(font, text, kWrapped, room);
  if (found.height < 0)
    found.height = QFontMetrics(font)
                       .boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs, text)
                       .height();
  return found.height;
}

void PreparedTexts::draw(QPainter& painter, const QRect& rect, int flags, const QFont& font,
                         const QString& text) {
  if (text.isEmpty()) return;
  if (!plainLine(text)) {
    painter.drawText(rect, flags, text);
    return;
  }
  // The glyphs are kept with the width: a text measured for the layout is found once more to be drawn.
  Entry& found = measured(font, text);
  if (!found.preparedReady) {
    found.prepared.prepare(text, font);
    found.preparedReady = true;
  }
  const qreal height = QFontMetricsF(font).height();
  // A text larger than its rectangle is clipped to it by drawText: left to drawText.
  if (found.width > rect.width() || height > rect.height()) {
    painter.drawText(rect, flags, text);
    return;
  }
  // Where a one-line drawText puts the line's top-left corner in the rectangle.
  qreal x = rect.left();
  if ((flags & Qt::AlignRight) != 0) {
    x = rect.left() + rect.width() - found.advance;
  } else if ((flags & Qt::AlignHCenter) != 0) {
    x = rect.left() + (rect.width() - found.advance) / 2.0;
  }
  qreal y = rect.top();
  if ((flags & Qt::AlignBottom) != 0) {
    y = rect.top() + rect.height() - height;
  } else if ((flags & Qt::AlignVCenter) != 0) {
    y = rect.top() + (rect.height() - height) / 2.0;
  }
  found.prepared.draw(painter, QPointF(x, y), tiles_);
}

}  // namespace qv
