#pragma once
// The window as the Inspector and the side panels see them: each request goes to the window's own
// member or to the component that keeps the fact asked for.

#include "app/inspector/IInspectorHost.h"

namespace qv::app {

class CMainFrame;

class FrameInspectorHost final : public IInspectorHost {
 public:
  explicit FrameInspectorHost(CMainFrame& frame) : frame_(frame) {}

  CShellLayout* shellLayout() const override;
  void focusActiveView() override;
  TabView& tailStateOf(std::uint32_t viewId) override;
  CurrentPosition currentPosition() override;
  std::shared_ptr<const CurrentRecord> currentRecord() override;
  const CustomFormatStore* customFormats() const override;
  TailMonitor* tailMonitor() const override;
  RefreshMode refreshModeOf(std::uint32_t documentId) const override;
  bool commandAvailable(std::uint32_t id) const override;
  void dispatchCommand(std::uint16_t id) override;
  QWidget* dialogOwner() override;
  void trackCommandMenu(QMenu& menu, QPoint screen) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
