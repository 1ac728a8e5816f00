#pragma once
// Tall scroll bars without the thread pool's hand-offs. Qt's raster engine hands a fill or a line of 96
// rows or more to its global thread pool and waits for it; a bar the height of a window is a dozen such
// hand-offs each time it repaints, several times the cost of its pixels (more on a busy core). The groove
// looks the same wherever the slider stands, so its pixels are kept; the style draws the slider and the
// arrows over them, as it would over its own groove, in bands of fewer rows than a hand-off takes. The
// bars so made are kept too: a panel whose content changes keeps its slider where it was more often than
// not, and a style draws a bar from its parts' rectangles and its state alone.

#include <QImage>
#include <QPalette>
#include <QSize>
#include <QStyle>

#include <array>
#include <vector>

class QPainter;
class QStyleOptionComplex;
class QStyleOptionSlider;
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
  // What a bar's pixels are drawn for, besides its parts.
  struct Look {
    const QStyle* style = nullptr;
    QSize size;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QStyle::State state;
    qint64 palette = 0;

    static Look of(const QStyle& style, const QStyleOptionComplex& bar);
    friend bool operator==(const Look&, const Look&) = default;
  };
  struct Groove {
    Look look;
    QImage pixels;  // null: this groove is not opaque and is left to the style
  };
  const Groove& grooveFor(const QStyle& style, const QStyleOptionComplex& bar, const QWidget* widget);

  // A whole bar: the groove with the slider and the arrows over it.
  struct Bar {
    Look look;
    QStyle::SubControls subControls;
    QStyle::SubControls activeSubControls;
    std::array<QRect, 3> parts;  // the arrows and the slider, from the bar's top left
    QImage pixels;
  };
  const QImage& barFor(const QStyle& style, const QStyleOptionSlider& bar, const QImage& groove,
                       const QWidget* widget);

  std::vector<Groove> grooves_;  // the latest last
  std::vector<Bar> bars_;        // the latest last
};

}  // namespace qv::ui
