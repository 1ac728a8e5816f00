#pragma once
// The window as the bottom tool panel sees it: each request goes to the window's own member or to the
// component that makes the view asked for.

#include "app/toolpanel/IToolPanelHost.h"

namespace qv::app {

class CMainFrame;

class FrameToolPanelHost final : public IToolPanelHost {
 public:
  explicit FrameToolPanelHost(CMainFrame& frame) : frame_(frame) {}

  CCenterPane* centerPane() const override;
  RenderContext* renderContext() const override;
  Workspace* workspace() const override;
  QObject* window() override;
  SystemInternals systemInternals() override;
  const TabView* knownTailState(std::uint32_t viewId) const override;
  TabView& tailStateOf(std::uint32_t viewId) override;
  void storeTailState(std::uint32_t viewId) override;
  CurrentPosition currentPosition() override;
  std::shared_ptr<const CurrentRecord> currentRecord() override;
  void focusActiveView() override;
  void refreshViewsOfDocument(std::uint32_t documentId) override;
  void runCommand(std::uint16_t id) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
