#pragma once
// The window as the tabs moving between windows see it: each request goes to the window's own member;
// the drag's ghost and cursor are the window's tab drag's.

#include "app/transfer/ITabTransferHost.h"

namespace qv::app {

class CMainFrame;

class FrameTabTransferHost final : public ITabTransferHost {
 public:
  explicit FrameTabTransferHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  WindowRole windowRole() const override;
  const std::u16string& instanceId() const override;
  const std::u16string& groupId() const override;
  const std::u16string& mainPipeName() const override;
  bool exiting() const override;
  std::shared_ptr<const std::atomic<bool>> aliveFlag() const override;
  std::function<void()> transferResultsPoster() const override;

  void storeTailState(std::uint32_t viewId) override;
  void closeView(std::uint32_t viewId) override;
  void bringToFront() override;
  void refreshSource(std::uint32_t documentId) override;
  void activateDocument(std::uint32_t viewId) override;
  void refreshWorkspaceView() override;
  void focusActiveView() override;

  std::optional<WorkspaceDropTarget> dropTargetAt(QPoint point) override;
  void hideDropFeedback() override;
  bool tabDragActive() const override;
  bool windowContains(QPoint screen) const override;
  void showDragGhost(QPoint screen, std::u16string_view hint) override;
  void showNewWindowCursor(bool shown) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
