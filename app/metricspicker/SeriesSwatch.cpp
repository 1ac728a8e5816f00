/*
 * Paints the small framed square that stands for a series colour and gives its side on the current
 * theme.
 */
#include "app/metricspicker/SeriesSwatch.h"

#include <QPainter>
#include <QPixmap>

#include "ui/theme/Theme.h"

namespace qv::app {

QIcon seriesSwatchIcon(std::uint32_t color, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(QColor::fromRgb(color & 0xFFFFFFu));
  QPainter painter(&pixmap);
  painter.setPen(QColor::fromRgb(0x808080));
  // The outline covers one pixel more than the size given: 13 fills pixels 0 to 13 of a 14 pixel
  // swatch.
  painter.drawRect(0, 0, side - 1, side - 1);
  return QIcon(pixmap);
}

int seriesSwatchSide() {
  return ui::currentTheme().scale(14);
}

}  // namespace qv::app
