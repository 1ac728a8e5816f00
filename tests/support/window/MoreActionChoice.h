#pragma once
// A bottom panel's More actions menu, opened with its button as the user does, and one item chosen.

#include <QAction>
#include <QMenu>
#include <QTest>

#include "ui/menus/PopupMenu.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"

namespace qv::test {

// Chooses the enabled item of that text in the current view's More actions; false when there is none.
inline bool chooseMoreAction(app::CToolPanel& panel, const QString& text) {
  panel.refreshActiveView();
  bool found = false;
  panel.menuRunner = [&](QMenu& menu, QPoint, std::uint32_t) {
    for (const QAction* item : menu.actions()) {
      if (item->text() != text || !item->isEnabled()) continue;
      found = true;
      return ui::menuCommandOf(item);
    }
    return 0;
  };
  QTest::mouseClick(panel.button(app::CToolPanel::kCmdMoreActions), Qt::LeftButton);
  panel.menuRunner = nullptr;
  return found;
}

}  // namespace qv::test
