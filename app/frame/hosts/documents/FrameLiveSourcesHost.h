#pragma once
// The window as the live sources see it: each request goes to the window's own member or to the
// component that keeps it.

#include "app/livesources/ILiveSourcesHost.h"

namespace qv::app {

class CMainFrame;

class FrameLiveSourcesHost final : public ILiveSourcesHost {
 public:
  explicit FrameLiveSourcesHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  TailMonitor* tailMonitor() const override;
  bool exiting() const override;
  bool windowShown() const override;
  bool tabLive(std::uint32_t viewId) const override;
  void refreshViewsOfDocument(std::uint32_t documentId, bool relayout) override;
  void restartTailStates(std::uint32_t documentId, std::uint64_t size) override;
  void noteSourceStopped(const DocumentSession& session) override;
  void releaseDocument(std::uint32_t documentId) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
