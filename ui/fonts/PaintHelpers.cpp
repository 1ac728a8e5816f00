#include "ui/fonts/PaintHelpers.h"

#include <QPainter>
#include <QString>

#include "ui/theme/Theme.h"

namespace qv::ui {

void fillSolidRect(QPainter& painter, const QRect& rect, const QColor& color) {
  painter.fillRect(rect, color);
}

void drawTextColored(QPainter& painter, const QRect& rect, char32_t codePoint, const QColor& color,
                     const QFont* font) {
  const QFont previous = painter.font();
  const QPen previousPen = painter.pen();
  const Theme& theme = currentTheme();
  if (font != nullptr) {
    painter.setFont(*font);
  } else if (theme.iconFont) {
    painter.setFont(*theme.iconFont);
  }
  painter.setPen(color);
  const char32_t units[] = {codePoint};
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::fromUcs4(units, 1));
  painter.setPen(previousPen);
  painter.setFont(previous);
}

void fillCircle(QPainter& painter, int cx, int cy, int radius, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRectF(cx - radius, cy - radius, 2 * radius + 1, 2 * radius + 1));
  painter.restore();
}

void drawCircle(QPainter& painter, int cx, int cy, int radius, const QColor& color, int penWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(color, penWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(cx - radius, cy - radius, 2 * radius + 1, 2 * radius + 1));
  painter.restore();
}

}  // namespace qv::ui
