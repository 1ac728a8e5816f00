// The exports of the window's lists, and the panel header that follows the number of active jobs.

#include "app/frame/CMainFrame.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/tasks/TaskExecutor.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

ExportService& CMainFrame::tableExport() {
  if (!tableExport_) {
    tableExport_ = std::make_unique<ExportService>();
    tableExport_->attach(
        this, [this] { return static_cast<ExportEncoding>(settings_.exports.encoding); }, &jobList_,
        [this] { refreshJobViews(); },
        [this](const std::u16string& text, bool error) { setStatus(text, error); },
        backgroundExecutor_.get());
    tableExport_->lineEndings = [this] {
      return static_cast<ExportLineEndings>(settings_.exports.lineEndings);
    };
  }
  return *tableExport_;
}

void CMainFrame::refreshJobViews() {
  refreshJobsView();
  const std::uint64_t active = jobList_.activeCount();
  if (active == activeJobsSeen_) return;
  activeJobsSeen_ = active;
  if (bottomPanel_->toolPanel() != nullptr) bottomPanel_->toolPanel()->refreshActiveView();
}

}  // namespace qv::app
