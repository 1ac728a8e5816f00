#pragma once
// Tall scroll bars without the thread pool's hand-offs. Qt's raster engine hands a fill or a line of 96
// rows or more to its global thread pool and waits for it; a bar the height of a window is a dozen such
// hand-offs each time it repaints, several times the cost of its pixels (more on a busy core). The groove
// looks the same wherever the slider stands, so its pixels are kept; the style draws the slider and the
// arrows over them, as it would over its own groove, in bands of fewer rows than a hand-off takes.

#include <QImage>
#include <QPalette>
#include <QSize>
#include <QStyle>

#include <vector>

class QPainter;
class QStyleOptionComplex;
class QWidget;

namespace qv::ui {

// Bars no taller than this are drawn by the style as they are.
inline constexpr int kKeptGrooveLeastRows = 96;

class ScrollBarGrooves {
 public:
  // Draws a vertical scroll bar with `style` over its kept groove and returns true; false, having drawn
  // nothing, for any other control, a bar shorter than kKeptGrooveLeastRows, a painter that is not a
  // raster one at whole device pixels or that blends, and a groove whose pixels are not all opaque.
  bool draw(const QStyle& style, QStyle::ComplexControl control, const QStyleOptionComplex* option,
            QPainter* painter, const QWidget* widget);

 private:
  struct Groove {
    const QStyle* style = nullptr;
    QSize size;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QStyle::State state;
    qint64 palette = 0;
    QImage pixels;  // null: this groove is not opaque and is left to the style
  };
  const Groove& grooveFor(const QStyle& style, const QStyleOptionComplex& bar, const QWidget* widget);

  std::vector<Groove> grooves_;  // the latest last
};

}  // namespace qv::ui
