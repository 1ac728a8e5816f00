#include "app/views/inspector/InspectorButtonIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "app/views/inspector/CInspectorView.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kInspectorIconSize = 16;

void drawPauseOrPlay(QPainter& painter, bool paused) {
  if (paused) {
    QPainterPath triangle;
    triangle.moveTo(4, 3);
    triangle.lineTo(13, 8);
    triangle.lineTo(4, 13);
    triangle.closeSubpath();
    painter.fillPath(triangle, painter.pen().color());
    return;
  }
  painter.fillRect(QRectF(4, 3, 3, 10), painter.pen().color());
  painter.fillRect(QRectF(9, 3, 3, 10), painter.pen().color());
}

}  // namespace

QIcon inspectorButtonIcon(int buttonId, bool paused) {
  QPixmap pixmap(kInspectorIconSize, kInspectorIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(ui::currentTheme().text, 1.5));
  switch (buttonId) {
    case CInspectorView::kPauseButton:
      drawPauseOrPlay(painter, paused);
      break;
    case CInspectorView::kFindButton:
      painter.drawEllipse(QRectF(2.5, 2.5, 8, 8));
      painter.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
      break;
    case CInspectorView::kAlertButton: {
      QPainterPath bell;
      bell.moveTo(3, 12);
      bell.lineTo(13, 12);
      bell.lineTo(11.5, 10);
      bell.lineTo(11.5, 6.5);
      bell.arcTo(QRectF(4.5, 2.5, 7, 7), 0, 180);
      bell.lineTo(4.5, 10);
      bell.closeSubpath();
      painter.drawPath(bell);
      painter.drawLine(QPointF(7, 14), QPointF(9, 14));
      break;
    }
    default:
      for (const int x : {3, 8, 13}) painter.fillRect(QRectF(x - 1, 7, 2, 2), painter.pen().color());
      break;
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace qv::app
