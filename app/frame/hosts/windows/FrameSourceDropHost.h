#pragma once
// The window as the sources dragged onto it see it: the workspace and its view, the metrics component,
// the window's openings of files, event logs and folders, the drop highlight and the tab drag's hover.

#include "app/drop/ISourceDropHost.h"

namespace qv::app {

class CMainFrame;

class FrameSourceDropHost final : public ISourceDropHost {
 public:
  explicit FrameSourceDropHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  bool exiting() const override;
  QWidget& window() override;

  std::optional<WorkspaceDropTarget> dropTargetAt(QPoint screen) const override;
  CMetricsView* metricsViewOf(std::uint32_t paneId) const override;
  void refreshWorkspaceView() override;

  void openFiles(const IpcCommand& command) override;
  void openEventLog(const IpcCommand& command) override;
  void showRequestedFolder(const IpcCommand& command) override;

  void showDropFeedback(const DragAnswer& answer) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
