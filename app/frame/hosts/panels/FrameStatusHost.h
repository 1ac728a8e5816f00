#pragma once
// The window as the status strip and the title see it: each request goes to the window's own member.

#include "app/status/IStatusHost.h"

namespace qv::app {

class CMainFrame;

class FrameStatusHost final : public IStatusHost {
 public:
  explicit FrameStatusHost(CMainFrame& frame) : frame_(frame) {}

  CStatusStrip* statusStrip() const override;
  bool exiting() const override;
  Workspace* workspace() const override;
  TailMonitor* tailMonitor() const override;
  TabView& tailStateOf(std::uint32_t viewId) override;
  CurrentPosition currentPosition() override;
  void redrawTabStrips() override;
  QWidget* menuParent() override;
  void runCommand(std::uint16_t id) override;
  void trackCommandMenu(QMenu& menu, QPoint screen) override;
  bool showsWindowNumber() const override;
  void setWindowTitle(const std::u16string& title) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
