#pragma once
// The Record pane's popup menus as lists of items, built each time a menu opens, so that what a menu
// offers can be read without showing it.

#include <QPoint>

#include <string>
#include <vector>

class QWidget;

namespace qv::app {

struct PaneMenuItem {
  int id = 0;  // 0 is a separator
  std::u16string text;
  bool enabled = true;
  bool checked = false;
};

using PaneMenu = std::vector<PaneMenuItem>;

inline void addPaneSeparator(PaneMenu& menu) {
  menu.push_back({});
}
// The item with that id, or null.
const PaneMenuItem* findPaneMenuItem(const PaneMenu& menu, int id);

// Shows the menu at the screen point and gives the chosen id (0 for none).
int runPaneMenu(const PaneMenu& menu, QPoint screen, QWidget* owner);

}  // namespace qv::app
