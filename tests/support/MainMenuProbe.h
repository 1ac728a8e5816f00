#pragma once
// The main menu's items as the user finds them: the popup that holds an item is opened (so that its
// states are brought up to date) and the item read.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdint>

#include "app/frame/CMainFrame.h"
#include "app/menus/MainMenu.h"

namespace qv::test {

// The item after its popup opened; null when no popup holds it.
inline QAction* openedMenuItem(app::CMainFrame& frame, std::uint32_t id) {
  for (QMenu* popup : frame.menuBar()->findChildren<QMenu*>()) {
    for (QAction* action : popup->actions()) {
      if (action->menu() == nullptr && app::commandIdOf(action) == id) {
        Q_EMIT popup->aboutToShow();
        // Opening may have refilled the popup.
        for (QAction* refreshed : popup->actions())
          if (refreshed->menu() == nullptr && app::commandIdOf(refreshed) == id) return refreshed;
        return nullptr;
      }
    }
  }
  return nullptr;
}

inline bool menuItemEnabled(app::CMainFrame& frame, std::uint32_t id) {
  QAction* action = openedMenuItem(frame, id);
  EXPECT_NE(action, nullptr) << id;
  return action != nullptr && action->isEnabled();
}

inline bool menuItemChecked(app::CMainFrame& frame, std::uint32_t id) {
  QAction* action = openedMenuItem(frame, id);
  EXPECT_NE(action, nullptr) << id;
  return action != nullptr && action->isChecked();
}

}  // namespace qv::test
