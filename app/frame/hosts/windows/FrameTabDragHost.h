#pragma once
// The window as its tab drags see it: the workspace and its view, the window's ids, the drop highlight
// and the window's own tab moves.

#include "app/tabdrag/ITabDragHost.h"

namespace qv::app {

class CMainFrame;

class FrameTabDragHost final : public ITabDragHost {
 public:
  explicit FrameTabDragHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  bool exiting() const override;
  const std::u16string& instanceId() const override;
  const std::u16string& groupId() const override;
  QWidget& window() override;

  std::optional<WorkspaceDropTarget> dropTargetAt(QPoint screen) const override;
  void showTabDropMarker(std::uint32_t paneId, int index, bool valid) override;
  std::optional<QRect> paneRect(std::uint32_t paneId) const override;

  void showDropFeedback(const DragAnswer& answer) override;
  void hideDropFeedback() override;

  void storeTailState(std::uint32_t viewId) override;
  void moveTabInWindow(std::uint32_t viewId, const WorkspaceTarget& target) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
