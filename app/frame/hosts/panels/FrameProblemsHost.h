#pragma once
// The window as the Problems list sees it: each request goes to the window's own member.

#include "app/problems/IProblemsHost.h"

namespace qv::app {

class CMainFrame;

class FrameProblemsHost final : public IProblemsHost {
 public:
  explicit FrameProblemsHost(CMainFrame& frame) : frame_(frame) {}

  void openFile(const std::u16string& path, std::optional<std::uint64_t> line) override;
  void runCommand(std::uint16_t id) override;
  void exportTable(TableExportRequest request) override;
  Workspace* workspace() const override;
  LocalConfigStore* localConfig() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
