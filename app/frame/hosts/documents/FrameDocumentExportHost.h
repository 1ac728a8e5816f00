#pragma once
// The window as the document export sees it: each request goes to the window's own member.

#include "app/docexport/IDocumentExportHost.h"

namespace qv::app {

class CMainFrame;

class FrameDocumentExportHost final : public IDocumentExportHost {
 public:
  explicit FrameDocumentExportHost(CMainFrame& frame) : frame_(frame) {}

  TabView& tailStateOf(std::uint32_t viewId) override;
  ExportService& tableExport() override;
  bool activeEventTabHasRows() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
