#pragma once
// The window as the status strip and the title see it: each request goes to the window's own member or
// to the component that keeps what the strip shows.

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
  std::optional<std::u16string> datedSeriesPattern(std::uint32_t documentId) const override;
  void updateChromeState() override;
  void stepRecordPane() override;
  void stepInspector() override;
  void scheduleInspectorRefresh() override;
  void redrawTabStrips() override;
  QWidget* menuParent() override;
  void runCommand(std::uint16_t id) override;
  void trackCommandMenu(QMenu& menu, QPoint screen) override;
  void showFormatMenu(QPoint screen) override;
  void focusInspector() override;
  void editEventFilter(const EventLogSource& source) override;
  bool showsWindowNumber() const override;
  std::uint32_t windowNumber() const override;
  void setWindowTitle(const std::u16string& title) override;
  void scheduleLinkedRefresh() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
