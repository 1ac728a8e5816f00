#pragma once
// The window as the settings save sees it: each request goes to the window's own member or to the
// component that keeps it.

#include "app/settingssave/ISettingsFileHost.h"

namespace qv::app {

class CMainFrame;

class FrameSettingsFileHost final : public ISettingsFileHost {
 public:
  explicit FrameSettingsFileHost(CMainFrame& frame) : frame_(frame) {}

  bool linkedWindow() const override;
  void scheduleSettingsSave(std::int64_t delayMs) override;
  void takeWindowPlacement() override;
  void takePanelWidths() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
