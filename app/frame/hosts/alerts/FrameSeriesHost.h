#pragma once
// The window as the series component sees it: each request goes to the window's own member.

#include "app/series/ISeriesHost.h"

namespace qv::app {

class CMainFrame;

class FrameSeriesHost final : public ISeriesHost {
 public:
  explicit FrameSeriesHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  TailMonitor* tailMonitor() const override;
  ArchiveMemberJobs* archiveJobs() const override;
  bool exiting() const override;
  std::function<void()> seriesResultsPoster() const override;
  std::function<void()> rotationResultsPoster() const override;

  bool tabLive(std::uint32_t viewId) const override;
  void storeTailState(std::uint32_t viewId) override;
  void forgetTailState(std::uint32_t viewId) override;
  void pauseTailState(std::uint32_t viewId, std::uint64_t at) override;
  void closeView(std::uint32_t viewId) override;
  void moveTab(std::uint32_t viewId, std::int64_t index) override;
  void focusActiveView() override;
  QWidget* menuParent() override;
  QPoint workspacePointOnScreen(QPoint point) const override;
  void dispatchCommand(std::uint16_t id) override;

  void refreshWorkspaceView() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
