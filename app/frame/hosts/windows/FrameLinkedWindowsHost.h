#pragma once
// The window as its linked windows see it: each request goes to the window's own member, and taking the
// main role tells the window's components in the order the window starts them.

#include "app/linkedwindows/ILinkedWindowsHost.h"

namespace qv::app {

class CMainFrame;

class FrameLinkedWindowsHost final : public ILinkedWindowsHost {
 public:
  explicit FrameLinkedWindowsHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  void scheduleTrayRefresh(std::int64_t delayMs) override;
  WindowRole windowRole() const override;
  const std::u16string& instanceId() const override;
  const std::u16string& groupId() const override;
  const std::u16string& mainPipeName() const override;
  bool exiting() const override;
  bool destroyed() const override;
  bool forensicActive() const override;
  std::u16string windowTitle() const override;
  std::uint64_t nativeWindowId() const override;
  QWidget& window() override;
  std::u16string statusText() const override;
  std::function<void(std::uint64_t)> doorbellPoster() const override;
  std::function<void()> requestsPoster() const override;

  void takeLinkedInstance(const std::u16string& instanceId) override;
  void refreshSource(std::uint32_t documentId) override;
  void activateDocument(std::uint32_t viewId) override;
  void refreshWorkspaceView() override;
  void storeTailState(std::uint32_t viewId) override;
  void exitApplication(bool interactive) override;

  bool saveSettings(bool force) override;
  std::size_t applySettings(Settings read) override;
  void rebaseSettingsSave() override;

  void takeMainRole() override;
  void serveMainSocket(InstanceCoordinator& coordinator) override;
  void saveAsMainWindow() override;
  void updateTrayIcon() override;
  void startAlertServices() override;
  void refreshMetricsPanelCollection() override;
  void startAppLogFile() override;
  void applyMcpHttp() override;
  void updateWindowTitle() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
