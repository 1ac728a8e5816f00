#pragma once
// The series colour items of a menu, the same in the picker's row menu and a Metrics View's context
// menu: Auto, the palette with swatches, and Custom, the current colour checked.

#include <cstdint>
#include <optional>

class QMenu;

namespace qv::app {

// Appends the items to `menu`; each carries its command as the action's data (the palette's colours
// take firstPaletteCommand onwards, in palette order). `current` is the series' own colour, none for
// Auto.
void appendSeriesColorItems(QMenu& menu, std::optional<std::uint32_t> current, int autoCommand,
                            int firstPaletteCommand, int customCommand);

}  // namespace qv::app
