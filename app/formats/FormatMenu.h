#pragma once
// The format menu: the View As popup offered by the View menu, the log view's context menu and the
// Record pane's Format button. Its static part is built here once per menu; the Custom submenu is
// refilled each time it opens. Every item carries its command id as the action's data, so a choice
// goes to the frame's dispatcher whichever menu it came from.

#include <cstddef>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "formats/custom/CustomFormatEntry.h"

class QMenu;
class QWidget;

namespace qv::app {

// The Custom submenu lists at most this many custom formats.
inline constexpr std::size_t kMaxCustomFormatItems = 128;

struct FormatMenuEntry {
  std::u16string text;
  bool enabled = true;
};

// Fills an empty menu with the format menu; `buildFormatMenu` makes a new one for `parent`.
void fillFormatMenu(QMenu& menu);
QMenu* buildFormatMenu(QWidget* parent);

// Empties the Custom submenu and fills it again with the custom-category built-ins, `items`
// (kCustomFormatBand.first + position, grayed when not enabled) or the grayed "(no custom formats)", and the
// custom format commands.
void buildCustomFormatMenu(QMenu& menu, const std::vector<FormatMenuEntry>& items);

// One item per entry, in store order: its name (the file name of its path when it has none), the
// ampersands doubled, the state text in parentheses when it is not usable or not enabled; enabled when
// the entry is usable.
std::vector<FormatMenuEntry> customFormatItems(const std::vector<CustomFormatEntry>& entries);

// Deletes the favourite items (cmd::kNoFavouriteFormats and
// kFavouriteFormatBand.first-kFavouriteFormatBand.last) and inserts, before "Add Current Format to
// Favorites", one item "★ " + text per favourite (at most 16, grayed when not enabled), or the grayed
// "(no favorite formats)" for an empty list.
void insertFavoriteFormatItems(QMenu& menu, const std::vector<FormatMenuEntry>& items);

// The Custom submenu holds "&Reload Custom Formats"; the format menu holds "&Manage Favorite Formats...".
bool isCustomFormatsMenu(const QMenu& menu);
bool isFavoriteFormatsMenu(const QMenu& menu);

}  // namespace qv::app
