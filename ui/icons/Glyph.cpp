#include "ui/icons/Glyph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/fonts/PaintHelpers.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Symbols are drawn in a square of this many pixels at 96 dpi, centred in their rectangle.
constexpr int kGlyphBox = 10;

void drawLines(QPainter& painter, const QRectF& box, char16_t glyph) {
  const qreal l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
  const qreal cx = box.center().x(), cy = box.center().y();
  const qreal w = box.width();
  QPainterPath path;
  switch (glyph) {
    case kGlyphPlus:
      path.moveTo(cx, t), path.lineTo(cx, b), path.moveTo(l, cy), path.lineTo(r, cy);
      break;
    case kGlyphClose:
      path.moveTo(l, t), path.lineTo(r, b), path.moveTo(r, t), path.lineTo(l, b);
      break;
    case kGlyphChevronDown:
      path.moveTo(l, cy - w / 4), path.lineTo(cx, cy + w / 4), path.lineTo(r, cy - w / 4);
      break;
    case kGlyphMore:
      for (const qreal x : {l + w * 0.1, cx, r - w * 0.1})
        path.addEllipse(QPointF(x, cy), w * 0.06, w * 0.06);
      break;
    case kGlyphChevronUp:
      path.moveTo(l, cy + w / 4), path.lineTo(cx, cy - w / 4), path.lineTo(r, cy + w / 4);
      break;
    case kGlyphMinimize:
      path.moveTo(l, cy), path.lineTo(r, cy);
      break;
    case kGlyphRestore:
      path.addRect(QRectF(l, t + w * 0.3, w * 0.7, w * 0.7));
      path.moveTo(l + w * 0.3, t + w * 0.3), path.lineTo(l + w * 0.3, t), path.lineTo(r, t);
      path.lineTo(r, b - w * 0.3), path.lineTo(r - w * 0.3, b - w * 0.3);
      break;
    case kGlyphChevronLeft:
      path.moveTo(cx + w / 4, t), path.lineTo(cx - w / 4, cy), path.lineTo(cx + w / 4, b);
      break;
    case kGlyphChevronRight:
      path.moveTo(cx - w / 4, t), path.lineTo(cx + w / 4, cy), path.lineTo(cx - w / 4, b);
      break;
    case kGlyphCheck:
      path.moveTo(l, cy), path.lineTo(l + w * 0.35, b - w * 0.15), path.lineTo(r, t + w * 0.15);
      break;
    case kGlyphHistory:
      path.addEllipse(box);
      path.moveTo(cx, t + w * 0.2), path.lineTo(cx, cy), path.lineTo(r - w * 0.2, cy);
      break;
    case kGlyphPinned:
      path.moveTo(l + w * 0.25, t), path.lineTo(r - w * 0.25, t);
      path.moveTo(l + w * 0.35, t), path.lineTo(l + w * 0.35, cy), path.lineTo(l, cy + w * 0.1);
      path.lineTo(r, cy + w * 0.1), path.lineTo(r - w * 0.35, cy), path.lineTo(r - w * 0.35, t);
      path.moveTo(cx, cy + w * 0.1), path.lineTo(cx, b);
      break;
    default:
      break;
  }
  painter.drawPath(path);
}

bool drawnByUs(char16_t glyph) {
  switch (glyph) {
    case kGlyphPlus:
    case kGlyphClose:
    case kGlyphChevronDown:
    case kGlyphMore:
    case kGlyphChevronUp:
    case kGlyphMinimize:
    case kGlyphRestore:
    case kGlyphChevronLeft:
    case kGlyphChevronRight:
    case kGlyphCheck:
    case kGlyphHistory:
    case kGlyphPinned:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool drawGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color) {
  const Theme& theme = currentTheme();
  if (theme.hasIconFont && theme.iconFontSmall) {
    drawTextColored(painter, rect, glyph, color, theme.iconFontSmall.get());
    return true;
  }
  if (!drawnByUs(glyph)) return false;
  const qreal side =
      std::min<qreal>({static_cast<qreal>(theme.scale(kGlyphBox)), rect.width() - 2.0, rect.height() - 2.0});
  if (side <= 0) return false;
  const QRectF box(QRectF(rect).center().x() - side / 2, QRectF(rect).center().y() - side / 2, side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(color, std::max(1, theme.scale(1)) * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  drawLines(painter, box, glyph);
  painter.restore();
  return true;
}

}  // namespace qv::ui
