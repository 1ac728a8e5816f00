#pragma once
// The window as its metrics see it: each request goes to the window's own member.

#include "app/metrics/IMetricsHost.h"

namespace qv::app {

class CMainFrame;

class FrameMetricsHost final : public IMetricsHost {
 public:
  explicit FrameMetricsHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  CWorkspaceView* workspaceView() const override;
  QWidget& window() override;
  bool exiting() const override;
  bool safeMode() const override;
  std::u16string dataFolder() const override;

  void splitActiveView(bool down) override;
  void refreshWorkspaceView() override;
  void onViewActivated(std::uint32_t viewId) override;
  void dispatchCommand(std::uint16_t id) override;

  RecordTime caretRecordTime() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
