#pragma once
// The window as Manage Alerts sees it: the dialogs' owner and the window's workspace.

#include "app/managealerts/IManageAlertsHost.h"

namespace qv::app {

class CMainFrame;

class FrameManageAlertsHost final : public IManageAlertsHost {
 public:
  explicit FrameManageAlertsHost(CMainFrame& frame) : frame_(frame) {}

  QWidget* dialogOwner() override;

  bool hasWorkspace() const override;
  bool hasMetricProvider() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
