#pragma once
// Drawing steps shared by every painted part of the chrome.

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

namespace qv::ui {

void fillSolidRect(QPainter& painter, const QRect& rect, const QColor& color);
// One character centred in `rect`, in `font` or else the theme's icon font; the painter's font is
// restored afterwards.
void drawTextColored(QPainter& painter, const QRect& rect, char32_t codePoint, const QColor& color,
                     const QFont* font = nullptr);
// A filled circle without outline, covering centre ± radius inclusive.
void fillCircle(QPainter& painter, int cx, int cy, int radius, const QColor& color);
void drawCircle(QPainter& painter, int cx, int cy, int radius, const QColor& color, int penWidth);

}  // namespace qv::ui
