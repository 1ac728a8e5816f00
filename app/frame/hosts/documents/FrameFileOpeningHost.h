#pragma once
// The window as the opening of files sees it: each request goes to the window's own member or to the
// component that keeps it.

#include "app/fileopening/IFileOpeningHost.h"

namespace qv::app {

class CMainFrame;

class FrameFileOpeningHost final : public IFileOpeningHost {
 public:
  explicit FrameFileOpeningHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  ArchiveMemberJobs* archiveJobs() const override;
  bool exiting() const override;
  std::function<void()> probeResultsPoster() override;
  void refreshWorkspaceView() override;
  void refreshTrayIconSoon() override;
  void focusActiveView() override;
  TabView& tailStateOf(std::uint32_t viewId) override;
  void storeTailState(std::uint32_t viewId) override;
  std::uint32_t rowsPerPageOf(std::uint32_t viewId) const override;
  void refreshViewsOfDocument(std::uint32_t documentId, std::uint32_t caretMovedView) override;
  void onViewStateChanged(std::uint32_t viewId) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
