// The exports of the window's lists.

#include "app/frame/CMainFrame.h"
#include "app/jobsview/JobsComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/tasks/TaskExecutor.h"

namespace qv::app {

ExportService& CMainFrame::tableExport() {
  if (!tableExport_) {
    tableExport_ = std::make_unique<ExportService>();
    tableExport_->attach(
        this, [this] { return static_cast<ExportEncoding>(settings_.exports.encoding); }, &jobList_,
        [this] { jobs_->refreshJobViews(); },
        [this](const std::u16string& text, bool error) { setStatus(text, error); },
        backgroundExecutor_.get());
    tableExport_->lineEndings = [this] {
      return static_cast<ExportLineEndings>(settings_.exports.lineEndings);
    };
  }
  return *tableExport_;
}

}  // namespace qv::app
