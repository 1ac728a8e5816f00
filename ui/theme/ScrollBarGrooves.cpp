#include "ui/theme/ScrollBarGrooves.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::ui {
namespace {

// Bars of a few sizes and looks: the views' and the lists', in both themes.
constexpr std::size_t kMostGrooves = 16;
// Bars of each of those at a few slider places.
constexpr std::size_t kMostBars = 16;
// Rows of a band the slider is drawn in: the slider's outline is two spans a row and its fill a third,
// and a draw of 96 spans or more is handed to the thread pool, whose wake-ups are as many chances for
// another process to take the window thread's core.
constexpr int kBandRows = 30;
// Rows of a band the whole bar is copied in: one span a row.
constexpr int kCopyRows = 90;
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

ScrollBarGrooves::Look ScrollBarGrooves::Look::of(const QStyle& style, const QStyleOptionComplex& bar) {
  return Look{&style, bar.rect.size(), bar.direction, bar.state, bar.palette.cacheKey()};
}

const ScrollBarGrooves::Groove& ScrollBarGrooves::grooveFor(const QStyle& style,
                                                            const QStyleOptionComplex& bar,
                                                            const QWidget* widget) {
  const Look look = Look::of(style, bar);
  if (const auto kept = std::find_if(grooves_.begin(), grooves_.end(),
                                     [&](const Groove& groove) { return groove.look == look; });
      kept != grooves_.end())
    return *kept;
  if (grooves_.size() >= kMostGrooves) grooves_.erase(grooves_.begin());
  Groove groove{look, {}};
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

const QImage& ScrollBarGrooves::barFor(const QStyle& style, const QStyleOptionSlider& bar,
                                       const QImage& groove, const QWidget* widget) {
  constexpr QStyle::SubControl kParts[] = {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine,
                                           QStyle::SC_ScrollBarSlider};
  QStyleOptionSlider rest = bar;
  rest.subControls &= ~QStyle::SC_ScrollBarGroove;
  std::array<QRect, 3> parts;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (rest.subControls.testFlag(kParts[i]))
      parts[i] =
          style.subControlRect(QStyle::CC_ScrollBar, &bar, kParts[i], widget).translated(-bar.rect.topLeft());
  const Look look = Look::of(style, bar);
  const auto same = [&](const Bar& kept) {
    return kept.look == look && kept.subControls == rest.subControls &&
           kept.activeSubControls == bar.activeSubControls && kept.parts == parts;
  };
  if (const auto kept = std::find_if(bars_.begin(), bars_.end(), same); kept != bars_.end())
    return kept->pixels;

  QImage pixels = groove.copy();
  rest.rect.moveTopLeft(QPoint(0, 0));
  const QRect& whole = pixels.rect();
  for (int top = 0; top < whole.height(); top += kBandRows) {
    const QRect rows(0, top, whole.width(), std::min(kBandRows, whole.height() - top));
    // Only the rows a part reaches, a few rows wider for what the style draws past it, differ from the
    // groove, and only the parts that reach them are drawn there.
    QStyleOptionSlider reaching = rest;
    reaching.subControls = QStyle::SC_None;
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (!parts[i].isNull() && parts[i].adjusted(0, -kOverhang, 0, kOverhang).intersects(rows))
        reaching.subControls |= kParts[i];
    if (reaching.subControls == QStyle::SC_None) continue;
    // A band of its own, so that none of the style's fills reaches the thread pool; an image, not a clip,
    // as Qt outlines a clipped rectangle other than a whole one.
    QImage band = pixels.copy(rows);
    {
      QPainter bandPainter(&band);
      bandPainter.translate(0, -top);
      style.drawComplexControl(QStyle::CC_ScrollBar, &reaching, &bandPainter, widget);
    }
    for (int y = 0; y < band.height(); ++y)
      std::memcpy(pixels.scanLine(top + y), band.constScanLine(y),
                  static_cast<std::size_t>(band.bytesPerLine()));
  }
  if (bars_.size() >= kMostBars) bars_.erase(bars_.begin());
  bars_.push_back(Bar{look, rest.subControls, bar.activeSubControls, parts, std::move(pixels)});
  return bars_.back().pixels;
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
  const QImage& pixels = barFor(style, *bar, groove.pixels, widget);
  // Copied in bands too: a blit of a whole tall bar is handed off like a fill.
  const QRect& rect = bar->rect;
  for (int top = 0; top < rect.height(); top += kCopyRows) {
    const QRect rows(0, top, rect.width(), std::min(kCopyRows, rect.height() - top));
    painter->drawImage(rect.topLeft() + rows.topLeft(), pixels, rows);
  }
  return true;
}

}  // namespace qv::ui
