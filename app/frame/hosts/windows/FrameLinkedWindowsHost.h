#pragma once
// The window as its linked windows see it: each request goes to the window's own member, and taking the
// main role tells every component, as the window's creation does.

#include "app/frame/hosts/windows/FrameGroupWindow.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"

namespace qv::app {

class CMainFrame;

class FrameLinkedWindowsHost final : public FrameGroupWindow<ILinkedWindowsHost> {
 public:
  using FrameGroupWindow::FrameGroupWindow;

  void scheduleTrayRefresh(std::int64_t delayMs) override;
  bool destroyed() const override;
  bool forensicActive() const override;
  std::u16string windowTitle() const override;
  std::uint64_t nativeWindowId() const override;
  QWidget& window() override;
  std::function<void(std::uint64_t)> doorbellPoster() const override;
  std::function<void()> requestsPoster() const override;

  void takeLinkedInstance(const std::u16string& instanceId, const std::u16string& nodeId) override;
  void exitApplication(bool interactive) override;

  bool saveSettings(bool force) override;
  std::size_t applySettings(Settings read) override;

  void takeMainRole() override;
  void serveMainSocket(InstanceCoordinator& coordinator) override;
  void updateTrayIcon() override;
};

}  // namespace qv::app
