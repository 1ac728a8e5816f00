#pragma once
// The window as the field menus see it: each request goes to the window's own member.

#include "app/fieldactions/IFieldActionsHost.h"

namespace qv::app {

class CMainFrame;

class FrameFieldActionsHost final : public IFieldActionsHost {
 public:
  explicit FrameFieldActionsHost(CMainFrame& frame) : frame_(frame) {}

  IExportService& tableExport() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
