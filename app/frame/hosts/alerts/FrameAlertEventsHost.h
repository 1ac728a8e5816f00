#pragma once
// The window as the Alert Events view sees it: each request goes to the window's own member, or to the
// parts of the window the view leads to.

#include "app/alertsview/IAlertEventsHost.h"

namespace qv::app {

class CMainFrame;

class FrameAlertEventsHost final : public IAlertEventsHost {
 public:
  explicit FrameAlertEventsHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  void openFiles(const IpcCommand& command) override;
  bool activateDocumentTab(std::uint32_t documentId) override;
  void focusActiveView() override;

  QWidget* dialogOwner() override;
  void updateTrayIcon() override;

  void exportTable(TableExportRequest request) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
