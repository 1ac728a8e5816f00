#pragma once
// Whether a widget, grabbed as it paints, shows any pixel of one colour: how widget tests see that a
// text is drawn in the error colour.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace qv::test {

inline bool paintsColor(QWidget& widget, const QColor& color) {
  const QImage shot = widget.grab().toImage();
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixelColor(x, y) == color) return true;
  return false;
}

}  // namespace qv::test
