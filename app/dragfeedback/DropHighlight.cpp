#include "app/dragfeedback/DropHighlight.h"

#include <QPainter>

#include <algorithm>

#include "ui/base/DpiScale.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kFillAlpha = 64;
constexpr int kFrameAlpha = 200;
constexpr int kFrameWidth = 2;

// Blends the colour at `alpha` over one premultiplied pixel: old × (255 − a) / 255 + new × a / 255.
QRgb blend(QRgb old, const QColor& colour, int alpha) {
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

}  // namespace

QImage paintDropHighlight(QSize size, const QRect& target, const QColor& colour, std::uint32_t dpi) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  blendRect(image, target, colour, kFillAlpha);
  const int l = std::max(kFrameWidth, ui::scalePixels(kFrameWidth, dpi));
  const QRect inner = target.adjusted(l, l, -l, -l);
  blendRect(image, QRect(target.left(), target.top(), target.width(), l), colour, kFrameAlpha);
  blendRect(image, QRect(target.left(), target.bottom() - l + 1, target.width(), l), colour, kFrameAlpha);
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
  QWidget::hide();
}

void DropHighlight::showOver(const QRect& target, const QColor& colour) {
  if (target.isEmpty()) {
    hideHighlight();
    return;
  }
  if (target == target_ && colour == colour_ && isVisible()) return;
  target_ = target;
  colour_ = colour;
  picture_ =
      paintDropHighlight(target.size(), QRect(QPoint(0, 0), target.size()), colour, ui::currentTheme().dpi);
  ++paintCount_;
  setGeometry(target);
  raise();
  show();
  update();
}

void DropHighlight::hideHighlight() {
  if (isVisible()) QWidget::hide();
  target_ = QRect();
}

void DropHighlight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(0, 0, picture_);
}

}  // namespace qv::app
