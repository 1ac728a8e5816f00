#pragma once
// The window as the find bar sees it: each request goes to the window's own member.

#include "app/findbar/IFindBarHost.h"

namespace qv::app {

class CMainFrame;

class FrameFindBarHost final : public IFindBarHost {
 public:
  explicit FrameFindBarHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  CWorkspaceView* workspaceView() const override;
  bool exiting() const override;
  const QFont& frameFont() const override;
  const TabView* knownTailState(std::uint32_t viewId) const override;
  TailViewTarget currentDocument(std::uint32_t viewId) override;
  void storeTailState(std::uint32_t viewId) override;
  std::uint32_t rowsPerPageOf(std::uint32_t viewId) const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
