#pragma once
// The window as the session restore and the workspace save see it: each request goes to the window's
// own member or to the component that keeps it.

#include "app/session/ISessionHost.h"

namespace qv::app {

class CMainFrame;

class FrameSessionHost final : public ISessionHost {
 public:
  explicit FrameSessionHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  ArchiveMemberJobs* archiveJobs() const override;
  bool exiting() const override;
  void scheduleTrayRefresh(std::int64_t delayMs) override;
  bool sessionPersistenceEnabled() const override;
  void refreshWorkspaceView() override;
  void refreshViewsOfDocument(std::uint32_t documentId) override;
  void focusActiveView() override;
  void onViewActivated(std::uint32_t viewId) override;
  void forgetTailState(std::uint32_t viewId) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
