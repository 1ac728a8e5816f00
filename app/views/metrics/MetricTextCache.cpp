#include "app/views/metrics/MetricTextCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace qv::app {

MetricTextCache::Entry& MetricTextCache::entry(const QFont& font, const QString& text) {
  Entry& found = entries_[Key{&font, text}];
  if (found.used == 0 || !(found.font == font)) {
    found.font = font;
    found.laidOut = QStaticText(text);
    found.laidOut.setTextFormat(Qt::PlainText);
    found.laidOut.prepare(QTransform(), font);
    // The laid-out line's width: measuring the text apart would shape it a second time.
    found.width = found.laidOut.size().width();
    found.elidedWidth = -1;
  }
  found.used = paint_;
  return found;
}

double MetricTextCache::width(const QFont& font, const QString& text) {
  return entry(font, text).width;
}

void MetricTextCache::draw(QPainter& painter, const QFont& font, const QRectF& box, const QString& given,
                           Qt::Alignment align) {
  // One line, as Qt's single-line text has it: a line break shows as a space.
  QString text = given;
  text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  Entry& whole = entry(font, text);
  const Entry* shown = &whole;
  if (whole.width > box.width()) {
    // A label cut to its column is cut the same at every paint while the column keeps its width.
    if (whole.elidedWidth != box.width()) {
      whole.elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
      whole.elidedWidth = box.width();
    }
    if (whole.elided.isEmpty()) return;
    const QString elided = whole.elided;
    shown = &entry(font, elided);
  }
  // Placed as a one-line text in a box: the line's height centred, the text at the aligned side.
  double x = box.left();
  if (align & Qt::AlignRight)
    x = box.right() - shown->width;
  else if (align & Qt::AlignHCenter)
    x = box.left() + (box.width() - shown->width) / 2;
  double y = box.top();
  const double lineHeight = QFontMetricsF(font).height();
  if (align & Qt::AlignVCenter)
    y = box.top() + (box.height() - lineHeight) / 2;
  else if (align & Qt::AlignBottom)
    y = box.bottom() - lineHeight;
  painter.setFont(font);
  painter.drawStaticText(QPointF(x, y), shown->laidOut);
}

void MetricTextCache::endPaint() {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->second.used + 1 < paint_ ? entries_.erase(it) : std::next(it);
  ++paint_;
}

}  // namespace qv::app
