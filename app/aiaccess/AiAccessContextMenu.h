#pragma once
// The "AI Access" submenu of the File Explorer's file and folder menus. Its items carry the command ids
// from kAiAccessMenuFirst on, one per action in the order of AiAccessAction.

#include <cstddef>
#include <optional>

#include "app/aiaccess/AiAccessView.h"

class QMenu;

namespace qv::app {

// Above every other command id of the Explorer's menus.
inline constexpr int kAiAccessMenuFirst = 1034;
inline constexpr int kAiAccessMenuLast = kAiAccessMenuFirst + 7;

void aiAccessContextMenu(QMenu& menu, const AiAccessView& view, bool isFolder, std::size_t selected);
// The action of a chosen command id; nothing for an id outside the submenu.
std::optional<AiAccessAction> aiAccessActionOfCommand(int command);

}  // namespace qv::app
