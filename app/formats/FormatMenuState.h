#pragma once
// The grayed and checked state of the format menu's items, computed each time a menu opens from the
// active document, the custom format entries and the safe-mode flag of that moment.

#include <cstdint>
#include <optional>
#include <span>

#include "formats/catalogue/FormatReference.h"
#include "formats/custom/CustomFormatEntry.h"

namespace qv::app {

struct FormatMenuFacts {
  bool hasDocument = false;
  std::optional<FormatReference> viewAs;  // the active document's View As choice
  FormatReference current;                // the active document's format, however chosen
  std::span<const CustomFormatEntry> customEntries;
  bool safeMode = false;
  bool folderConfig = false;  // .varnek files are read and written
};

struct FormatItemState {
  bool enabled = false;
  bool checked = false;
};

// The state of one item of the commands built here; none for every other id, which the menu's owner
// decides (the commands of features not built are grayed there).
std::optional<FormatItemState> formatMenuItemState(std::uint32_t id, const FormatMenuFacts& facts);

}  // namespace qv::app
