#pragma once
// A document tab's context menu as the user meets it: a right click on the tab, then an item chosen
// with the keyboard. The item must be there and enabled.

#include <QAction>
#include <QMenu>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "ui/MenuDriver.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/tabstrip/CDocTabStrip.h"
#include "workspace/model/Workspace.h"

namespace qv::test {

// The first pane's tab strip.
inline app::CDocTabStrip& firstTabStrip(app::CMainFrame& frame) {
  const std::vector<std::uint32_t> panes = frame.workspace()->layout().paneIds();
  return frame.workspaceView()->groupOf(panes.front())->tabStrip();
}

inline void chooseInTabMenu(app::CMainFrame& frame, std::size_t tab, const QString& item) {
  ui::test::whenMenuOpens([item](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (action->text() != item) continue;
      EXPECT_TRUE(action->isEnabled()) << item.toStdString();
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Return);
      return;
    }
    ADD_FAILURE() << "no " << item.toStdString() << " in the tab menu";
    menu.close();
  });
  app::CDocTabStrip& strip = firstTabStrip(frame);
  ASSERT_LT(tab, strip.tabRects().size());
  QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.tabRects()[tab].center());
}

}  // namespace qv::test
