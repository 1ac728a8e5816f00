#pragma once
// The window as Help sees it: each request goes to the window's own member.

#include "app/help/IHelpHost.h"

namespace qv::app {

class CMainFrame;

class FrameHelpHost final : public IHelpHost {
 public:
  explicit FrameHelpHost(CMainFrame& frame) : frame_(frame) {}

  const QWidget& window() const override;
  const QWidget* explorerPanel() const override;
  const QWidget* inspectorPanel() const override;
  const CToolPanel* toolPanel() const override;
  bool isEventLogTab(std::uint32_t viewId) const override;
  bool metricsTabActive() const override;
  const std::u16string& executableFolder() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
