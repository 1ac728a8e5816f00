/*
 * Paints the drop overlay into an image once per change and lets paintEvent copy that image to the
 * screen. showOver takes rectangles in the parent's coordinates, sizes the widget to cover both
 * target and hint, and shifts them to the image's origin for paintDropHighlight. The blend helpers
 * below work directly on premultiplied pixels and clip to the image, so callers may pass shapes
 * that reach past its edge.
 */
#include "app/dragfeedback/DropHighlight.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "ui/base/DpiScale.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kFillAlpha = 64;
constexpr int kFrameAlpha = 200;
constexpr int kFrameWidth = 2;
constexpr int kHintFrameAlpha = 110;
constexpr int kHintLineAlpha = 70;

// Blends the colour at `alpha` over one premultiplied pixel: old × (255 − a) / 255 + new × a / 255.
QRgb blend(QRgb old, const QColor& colour, int alpha) {
  // On a transparent pixel at alpha 64, a channel of 200 becomes 200 * 64 / 255 = 50 and the alpha
  // channel, mixed with 255, becomes 64, so the result is premultiplied as the image format
  // requires.
  const auto mix = [alpha](int before, int now) { return before * (255 - alpha) / 255 + now * alpha / 255; };
  return qRgba(mix(qRed(old), colour.red()), mix(qGreen(old), colour.green()), mix(qBlue(old), colour.blue()),
               mix(qAlpha(old), 255));
}

void blendRect(QImage& image, const QRect& rect, const QColor& colour, int alpha) {
  const QRect area = rect.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) row[x] = blend(row[x], colour, alpha);
  }
}

void blendPixel(QImage& image, int x, int y, const QColor& colour, int alpha) {
  if (!image.rect().contains(x, y)) return;
  auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
  row[x] = blend(row[x], colour, alpha);
}

// A one-pixel frame; its corners are blended once.
void blendFrame(QImage& image, const QRect& rect, const QColor& colour, int alpha) {
  if (rect.isEmpty()) return;
  blendRect(image, QRect(rect.left(), rect.top(), rect.width(), 1), colour, alpha);
  // The size checks keep a frame one pixel high or wide from blending the same pixels twice, which
  // would make them darker or denser than the rest.
  if (rect.height() > 1) blendRect(image, QRect(rect.left(), rect.bottom(), rect.width(), 1), colour, alpha);
  if (rect.height() > 2) {
    blendRect(image, QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2), colour, alpha);
    if (rect.width() > 1)
      blendRect(image, QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2), colour, alpha);
  }
}

// Bresenham, both end points included.
void blendLine(QImage& image, QPoint from, QPoint to, const QColor& colour, int alpha) {
  const int dx = std::abs(to.x() - from.x());
  const int dy = -std::abs(to.y() - from.y());
  const int sx = from.x() < to.x() ? 1 : -1;
  const int sy = from.y() < to.y() ? 1 : -1;
  // dy is kept negative, so error holds the balance of both axes. From (0,0) to (2,1) it starts at
  // 1; the first step moves both x and y, the second x alone, giving (0,0), (1,1), (2,1).
  int error = dx + dy;
  QPoint at = from;
  while (true) {
    blendPixel(image, at.x(), at.y(), colour, alpha);
    if (at == to) return;
    // Taken once before both tests, as the first one changes error.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at.rx() += sx;
    }
    if (twice <= dx) {
      error += dx;
      at.ry() += sy;
    }
  }
}

void paintSplitHint(QImage& image, const SplitHint& hint, const QColor& colour) {
  const QRect& outer = hint.rect;
  blendFrame(image, outer, colour, kHintFrameAlpha);
  if (!hint.narrowHorizontally && !hint.narrowVertically) return;
  QRect inner = outer;
  // A pane 400 wide starting at 0 gets a middle from 100 to 299, leaving a zone of 100 on each
  // side.
  if (hint.narrowHorizontally) inner.adjust(outer.width() / 4, 0, -outer.width() / 4, 0);
  if (hint.narrowVertically) inner.adjust(0, outer.height() / 4, 0, -outer.height() / 4);
  blendFrame(image, inner, colour, kHintFrameAlpha);
  blendLine(image, outer.topLeft(), inner.topLeft(), colour, kHintLineAlpha);
  blendLine(image, outer.topRight(), inner.topRight(), colour, kHintLineAlpha);
  blendLine(image, outer.bottomLeft(), inner.bottomLeft(), colour, kHintLineAlpha);
  blendLine(image, outer.bottomRight(), inner.bottomRight(), colour, kHintLineAlpha);
}

}  // namespace

QImage paintDropHighlight(QSize size, const QRect& target, const QColor& colour, std::uint32_t dpi,
                          const std::optional<SplitHint>& hint) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Goes first so that the target's fill and frame lie over it.
  if (hint) paintSplitHint(image, *hint, colour);
  blendRect(image, target, colour, kFillAlpha);
  const int l = std::max(kFrameWidth, ui::scalePixels(kFrameWidth, dpi));
  const QRect inner = target.adjusted(l, l, -l, -l);
  blendRect(image, QRect(target.left(), target.top(), target.width(), l), colour, kFrameAlpha);
  blendRect(image, QRect(target.left(), target.bottom() - l + 1, target.width(), l), colour, kFrameAlpha);
  // The side bars start below the top bar so that corners are not blended again. A target 3 high
  // with l = 2 has an inner height of -1, which the max turns into an empty bar.
  blendRect(image, QRect(target.left(), inner.top(), l, std::max(0, inner.height())), colour, kFrameAlpha);
  blendRect(image, QRect(target.right() - l + 1, inner.top(), l, std::max(0, inner.height())), colour,
            kFrameAlpha);
  return image;
}

DropHighlight::DropHighlight(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // An explicit hide keeps Qt from showing this child together with its parent.
  QWidget::hide();
}

void DropHighlight::showOver(const QRect& target, const QColor& colour,
                             const std::optional<SplitHint>& hint) {
  // With a target at (200,0) sized 200x300 and a hint at (0,0) sized 400x300, the widget covers
  // 400x300 and the target stays at x = 200 inside it.
  const QRect bounds = hint ? target.united(hint->rect) : target;
  if (bounds.isEmpty()) {
    hideHighlight();
    return;
  }
  if (target == target_ && hint == hint_ && colour == colour_ && isVisible()) return;
  target_ = target;
  hint_ = hint;
  colour_ = colour;
  // Only this copy is shifted; hint_ and target_ stay in the parent's coordinates, which the
  // comparison above needs.
  std::optional<SplitHint> local = hint;
  if (local) local->rect.translate(-bounds.topLeft());
  picture_ = paintDropHighlight(bounds.size(), target.translated(-bounds.topLeft()), colour,
                                ui::currentTheme().dpi, local);
  ++paintCount_;
  setGeometry(bounds);
  // Puts the overlay above its sibling widgets, including those added since it was last shown.
  raise();
  show();
  update();
}

void DropHighlight::hideHighlight() {
  if (isVisible()) QWidget::hide();
  target_ = QRect();
  hint_.reset();
}

void DropHighlight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(0, 0, picture_);
}

}  // namespace qv::app
