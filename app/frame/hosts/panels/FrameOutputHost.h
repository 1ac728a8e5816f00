#pragma once
// The window as the Output view and the application log see it: each request goes to the window's own
// member.

#include "app/output/IOutputHost.h"

namespace qv::app {

class CMainFrame;

class FrameOutputHost final : public IOutputHost {
 public:
  explicit FrameOutputHost(CMainFrame& frame) : frame_(frame) {}

  void openFile(const std::u16string& path) override;
  void exportTable(TableExportRequest request) override;
  std::function<void()> appLogLinesPoster() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
