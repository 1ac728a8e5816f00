#pragma once
// The window as the event-log tabs see it: each request goes to the window's own member.

#include "app/eventtab/IEventTabsHost.h"

namespace qv::app {

class CMainFrame;

class FrameEventTabsHost final : public IEventTabsHost {
 public:
  explicit FrameEventTabsHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  bool exiting() const override;
  CEventLogView* findEventView(std::uint32_t viewId) const override;
  void refreshWorkspaceView() override;
  void focusActiveView() override;
  void refreshViewsOfDocument(std::uint32_t documentId) override;
  void refreshTabStrips() override;
  void dispatchCommand(std::uint16_t id) override;
  QWidget* dialogParent() override;
  ExportService& tableExport() override;
  void postEventFindStep() override;
  std::uint32_t rowsPerPageOf(std::uint32_t viewId) const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
