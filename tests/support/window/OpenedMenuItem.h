#pragma once
// A menu bar's item as the user meets it: the popup holding it is opened first (its aboutToShow
// handlers run), so that the item shows the state set when the popup opens.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdint>

#include "app/menus/MainMenu.h"

namespace qv::test {

// Null when no popup of the bar holds an item with the command id.
inline QAction* openedMenuItem(const QMenuBar& bar, std::uint32_t id) {
  for (QMenu* popup : bar.findChildren<QMenu*>()) {
    for (QAction* action : popup->actions()) {
      if (action->menu() != nullptr || app::commandIdOf(action) != id) continue;
      Q_EMIT popup->aboutToShow();
      // Opening may have rebuilt the popup's items.
      for (QAction* refreshed : popup->actions())
        if (refreshed->menu() == nullptr && app::commandIdOf(refreshed) == id) return refreshed;
      return nullptr;
    }
  }
  return nullptr;
}

// The bar's popup whose own item carries `id` (the first id of its band: Recent Files, Linked Windows),
// opened, so that its items are those made as it opens; null when the bar has none.
inline QMenu* openedPopup(const QMenuBar& bar, std::uint32_t id) {
  for (QMenu* popup : bar.findChildren<QMenu*>()) {
    if (app::commandIdOf(popup->menuAction()) != id) continue;
    Q_EMIT popup->aboutToShow();
    return popup;
  }
  return nullptr;
}

// The opened item's states; a missing item fails the test and counts as neither.
inline bool openedMenuItemEnabled(const QMenuBar& bar, std::uint32_t id) {
  const QAction* action = openedMenuItem(bar, id);
  EXPECT_NE(action, nullptr) << id;
  return action != nullptr && action->isEnabled();
}
inline bool openedMenuItemChecked(const QMenuBar& bar, std::uint32_t id) {
  const QAction* action = openedMenuItem(bar, id);
  EXPECT_NE(action, nullptr) << id;
  return action != nullptr && action->isChecked();
}

}  // namespace qv::test
