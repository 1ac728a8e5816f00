#pragma once
// What a component adds to a tab's context menu, and carries out when the user chooses it. The window
// builds the menu and asks every component that offers this at each place of it, in the order they
// joined; the chosen command goes to each in turn until one takes it.

#include <cstdint>

class QMenu;

namespace qv::app {

enum class TabMenuPlace {
  // After Move to Pane: where else the tab may go.
  Moves,
  // After the copies of the file's name: what is kept of the file.
  Keeps,
};

class ITabMenuItems {
 public:
  virtual ~ITabMenuItems() = default;

  virtual void addTabMenuItems(QMenu& menu, TabMenuPlace place, std::uint32_t viewId) = 0;
  // True when the command chosen on the tab's menu was its own and it carried it out.
  virtual bool takeTabMenuCommand(int commandId, std::uint32_t viewId) = 0;
};

}  // namespace qv::app
