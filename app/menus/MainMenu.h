#pragma once

#include "app/commands/CommandIds.h"
// The main menu bar, built in code: six popups with every item's text (and its shortcut text) and
// command id. Each item's QAction carries its command id as data; popups of generated entries
// (recent lists, linked windows) start with their grayed placeholder and are filled when they open.

#include <QMenuBar>

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;

namespace qv::app {

struct MainMenuOptions {
  // Read once: the bar keeps the "(This Session Only)" labels for the life of the window.
  bool forensicActive = false;
  // The format popup of the format commands, taken over by the bar; without one "View &As" stays
  // present and grayed.
  QMenu* formatPopup = nullptr;
  // Whether a command can be carried out yet; items whose command cannot are grayed. Without it
  // every item is enabled.
  std::function<bool(std::uint32_t)> commandAvailable;
};

std::unique_ptr<QMenuBar> buildMainMenu(const MainMenuOptions& options = {});

// The encoding choices (cmd::kEncodingAutoDetect-cmd::kEncodingWesternEuropean) as a popup; none shows a
// shortcut.
QMenu* buildEncodingMenu(QWidget* parent);

// The command id an action of the main menu carries; 0 for separators and popups without one.
std::uint32_t commandIdOf(const class QAction* action);

}  // namespace qv::app
