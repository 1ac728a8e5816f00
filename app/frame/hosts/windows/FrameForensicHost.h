#pragma once
// The window as Forensic Mode's window parts see it: each request goes to the window's own member.

#include "app/forensic/IForensicHost.h"

namespace qv::app {

class CMainFrame;

class FrameForensicHost final : public IForensicHost {
 public:
  explicit FrameForensicHost(CMainFrame& frame) : frame_(frame) {}

  QWidget& window() override;
  Workspace* workspace() const override;
  void watchMenuStates(QMenu& menu) override;
  void dispatchCommand(std::uint16_t id) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
