#pragma once
// The chart the user sees in front: the Metrics View of the active pane while the active tab is a
// Metrics View. Null otherwise.

#include "app/frame/CMainFrame.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::test {

inline app::CMetricsView* activeChartOf(app::CMainFrame& frame) {
  const ViewState* active = frame.activeView();
  if (active == nullptr || frame.workspaceView() == nullptr || frame.workspace() == nullptr) return nullptr;
  app::CMetricsView* chart = frame.workspaceView()->metricsViewOf(frame.workspace()->activePaneId());
  return chart != nullptr && chart->viewId() == active->viewId ? chart : nullptr;
}

}  // namespace qv::test
