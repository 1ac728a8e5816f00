#include "ui/theme/ScrollBarGrooves.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace qv::ui {
namespace {

// Bars of a few sizes and looks: the views' and the lists', in both themes.
constexpr std::size_t kMostGrooves = 16;
// Rows of a band the slider is drawn in: a fill of one span a row stays below the thread pool's 96.
constexpr int kBandRows = 90;
// Rows the style may draw past a part's rectangle.
constexpr int kOverhang = 4;

bool opaque(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) != 255) return false;
  }
  return true;
}

bool copiesPixels(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  const QTransform transform = painter.deviceTransform();
  return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
         transform.dy() == std::floor(transform.dy()) && painter.opacity() == 1.0 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

}  // namespace

const ScrollBarGrooves::Groove& ScrollBarGrooves::grooveFor(const QStyle& style,
                                                            const QStyleOptionComplex& bar,
                                                            const QWidget* widget) {
  const qint64 palette = bar.palette.cacheKey();
  const auto same = [&](const Groove& groove) {
    return groove.style == &style && groove.size == bar.rect.size() && groove.direction == bar.direction &&
           groove.state == bar.state && groove.palette == palette;
  };
  if (const auto kept = std::find_if(grooves_.begin(), grooves_.end(), same); kept != grooves_.end())
    return *kept;
  if (grooves_.size() >= kMostGrooves) grooves_.erase(grooves_.begin());
  Groove groove{&style, bar.rect.size(), bar.direction, bar.state, palette, {}};
  QImage pixels(bar.rect.size(), QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(&bar);
    QStyleOptionSlider alone = *slider;
    alone.rect.moveTopLeft(QPoint(0, 0));
    alone.subControls = QStyle::SC_ScrollBarGroove;
    alone.activeSubControls = QStyle::SC_None;
    QPainter painter(&pixels);
    style.drawComplexControl(QStyle::CC_ScrollBar, &alone, &painter, widget);
  }
  // Copied onto the bar, only an opaque groove gives the pixels the style draws there.
  if (opaque(pixels)) groove.pixels = pixels.convertToFormat(QImage::Format_RGB32);
  grooves_.push_back(std::move(groove));
  return grooves_.back();
}

bool ScrollBarGrooves::draw(const QStyle& style, QStyle::ComplexControl control,
                            const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) {
  if (control != QStyle::CC_ScrollBar || painter == nullptr || !copiesPixels(*painter)) return false;
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (bar == nullptr || bar->orientation != Qt::Vertical || bar->rect.height() < kKeptGrooveLeastRows ||
      !bar->subControls.testFlag(QStyle::SC_ScrollBarGroove) ||
      style.styleHint(QStyle::SH_ScrollBar_Transient, bar, widget) != 0)
    return false;
  const Groove& groove = grooveFor(style, *bar, widget);
  if (groove.pixels.isNull()) return false;
  QStyleOptionSlider rest = *bar;
  rest.subControls &= ~QStyle::SC_ScrollBarGroove;
  // The rows the slider and the arrows reach, a few rows wider for what the style draws past them.
  QRect parts;
  for (const QStyle::SubControl part :
       {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSlider})
    if (rest.subControls.testFlag(part))
      parts |= style.subControlRect(control, bar, part, widget).adjusted(0, -kOverhang, 0, kOverhang);
  const QRect& rect = bar->rect;
  for (int top = 0; top < rect.height(); top += kBandRows) {
    const QRect rows(0, top, rect.width(), std::min(kBandRows, rect.height() - top));
    const QPoint at = rect.topLeft() + rows.topLeft();
    if (!parts.intersects(rows.translated(rect.topLeft()))) {
      painter->drawImage(at, groove.pixels, rows);
      continue;
    }
    // A band of its own, so that none of the style's fills reaches the thread pool; an image, not a clip,
    // as Qt outlines a clipped rectangle other than a whole one.
    QImage band = groove.pixels.copy(rows);
    {
      QPainter bandPainter(&band);
      bandPainter.translate(-at);
      style.drawComplexControl(control, &rest, &bandPainter, widget);
    }
    painter->drawImage(at, band);
  }
  return true;
}

}  // namespace qv::ui
