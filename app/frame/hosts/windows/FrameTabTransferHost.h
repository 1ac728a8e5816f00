#pragma once
// The window as the tabs moving between windows see it: each request goes to the window's own member.

#include "app/frame/hosts/windows/FrameGroupWindow.h"
#include "app/transfer/ITabTransferHost.h"

namespace qv::app {

class CMainFrame;

class FrameTabTransferHost final : public FrameGroupWindow<ITabTransferHost> {
 public:
  using FrameGroupWindow::FrameGroupWindow;

  std::shared_ptr<const std::atomic<bool>> aliveFlag() const override;
  std::function<void()> transferResultsPoster() const override;

  void closeView(std::uint32_t viewId) override;
  void bringToFront() override;
  void focusActiveView() override;

  std::optional<WorkspaceDropTarget> dropTargetAt(QPoint point) override;
  void hideDropFeedback() override;
  bool windowContains(QPoint screen) const override;
};

}  // namespace qv::app
