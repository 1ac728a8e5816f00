#pragma once
// The window as the alerts see it: each request goes to the window's own member.

#include "app/alerts/IAlertsHost.h"

namespace qv::app {

class CMainFrame;

class FrameAlertsHost final : public IAlertsHost {
 public:
  explicit FrameAlertsHost(CMainFrame& frame) : frame_(frame) {}

  QWidget& window() override;
  bool windowActive() const override;
  bool exiting() const override;
  void bringToFront() override;
  void setAttention(bool attention) override;
  bool forensicMode() const override;

  Workspace* workspace() const override;
  bool activateDocumentTab(std::uint32_t documentId) override;
  const TabView& tailStateOf(std::uint32_t viewId) override;

  std::function<void()> historyChangedPoster() override;

  void updateTrayIcon() override;
  void redrawTabStrips() override;
  bool monitoringPaused() const override;
  std::uint64_t monitoredFileCount() const override;
  bool commandAvailable(std::uint32_t id) const override;
  void dispatchCommand(std::uint16_t id) override;
  void confirmClose(bool explicitExit) override;

  void openMonitoredSources() override;

  std::u16string mainPipeName() const override;
  std::optional<std::u16string> chooseFileToOpen(QWidget* owner, const std::u16string& folder) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
