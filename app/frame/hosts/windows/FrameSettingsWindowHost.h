#pragma once
// The window as the settings window's side of it sees it: each request goes to the window's own member.

#include "app/frame/hosts/windows/SettingsHostAdapter.h"
#include "app/settings/ISettingsWindowHost.h"

namespace qv::app {

class CMainFrame;

class FrameSettingsWindowHost final : public ISettingsWindowHost {
 public:
  explicit FrameSettingsWindowHost(CMainFrame& frame) : frame_(frame), items_(frame) {}

  WindowRole windowRole() const override;
  const std::u16string& groupId() const override;
  std::u16string runSettingsDialog(const std::u16string& pageId, ISettingsHost& host) override;
  ISettingsWindowItems& windowItems() override { return items_; }
  void applySettings(Settings settings) override;
  void saveSettings(bool force) override;
  Workspace* workspace() const override;
  std::function<void()> cleanNowDonePoster() override;

 private:
  CMainFrame& frame_;
  SettingsHostAdapter items_;
};

}  // namespace qv::app
