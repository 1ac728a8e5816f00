#pragma once
// A live tab's caret follows the end of its log. Tests that mean to start from the first line put the
// caret there as the user does, with Ctrl+Home in the active log view (which pauses the tab).

#include <QTest>

#include "app/frame/CMainFrame.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "workspace/model/Workspace.h"

namespace qv::test {

// False when the active tab shows no log view or its caret did not reach the start.
inline bool putCaretAtStart(app::CMainFrame& frame) {
  const app::LogPaneView* pane = frame.workspaceView()->logViewOf(frame.workspace()->activePaneId());
  if (pane == nullptr || pane->tailView() == nullptr) return false;
  app::CTailView* view = pane->tailView();
  view->setFocus();
  view->viewport()->grab();
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  const ViewState* active = frame.workspace()->activeView();
  return active != nullptr && active->caret == 0 && active->anchor == 0;
}

}  // namespace qv::test
