/*
 * Builds a menu in which the current colour is the checked item: Auto when there is none, a
 * palette entry when it matches one, otherwise Custom with its value. Handling the commands is
 * left to the caller, who must keep a run of command numbers free for the palette.
 */
#include "app/metricspicker/SeriesColorItems.h"

#include <QAction>
#include <QMenu>

#include <span>

#include "app/metricspicker/SeriesSwatch.h"
#include "core/base/Format.h"
#include "metrics/styles/SeriesColors.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {

void appendSeriesColorItems(QMenu& menu, std::optional<std::uint32_t> current, int autoCommand,
                            int firstPaletteCommand, int customCommand) {
  const int side = seriesSwatchSide();
  QAction* automatic = ui::addMenuCommand(menu, autoCommand, u"&Auto (the palette's color)");
  automatic->setCheckable(true);
  automatic->setChecked(!current);
  menu.addSeparator();
  // True from the start for Auto, so that *current below is read only when there is a colour.
  bool inPalette = !current;
  const std::span<const SeriesPaletteColor> palette = seriesPalette();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    QAction* item = ui::addMenuCommand(menu, firstPaletteCommand + static_cast<int>(i), palette[i].name);
    item->setIcon(seriesSwatchIcon(palette[i].color, side));
    item->setCheckable(true);
    // An empty current equals no colour, so Auto leaves each swatch unchecked.
    item->setChecked(current == palette[i].color);
    inPalette = inPalette || item->isChecked();
  }
  menu.addSeparator();
  // A colour of the user's own is named by its value, checked and shown.
  QAction* custom = ui::addMenuCommand(
      menu, customCommand,
      inPalette ? std::u16string(u"&Custom...") : format(u"&Custom... ({})", colorHexText(*current)));
  if (!inPalette) {
    custom->setCheckable(true);
    custom->setChecked(true);
    custom->setIcon(seriesSwatchIcon(*current, side));
  }
}

}  // namespace qv::app
