#include "app/tabdrag/TabDragCursor.h"

#include <QPainter>
#include <QPolygonF>

namespace qv::app {

QPixmap newWindowDragCursor(qreal devicePixelRatio) {
  constexpr int kSide = 48;  // logical pixels; the tip is at the middle
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  QPixmap pixmap(static_cast<int>(kSide * ratio), static_cast<int>(kSide * ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(kSide / 2.0, kSide / 2.0);
  const QPolygonF arrow({{0, 0}, {0, 16}, {4, 12}, {7, 18.5}, {9.5, 17.5}, {6.5, 11}, {12, 11}});
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawPolygon(arrow);
  // The new window: a frame with a title band.
  const QRectF window(11.5, 13.5, 11, 9);
  painter.setBrush(Qt::white);
  painter.drawRect(window);
  painter.fillRect(QRectF(window.left(), window.top(), window.width(), 2.5), Qt::black);
  return pixmap;
}

}  // namespace qv::app
