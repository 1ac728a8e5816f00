// The exports of the window's lists.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/jobsview/JobsComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/tasks/TaskExecutor.h"

namespace qv::app {

// Creates the window's export service on the first call and returns the same one afterwards.
// Encoding and line endings are passed as functions that read the settings when called, so a later
// change of settings needs no new attach; the job list and the background executor stay the
// frame's own.
ExportService& CMainFrame::tableExport() {
  if (!state_->tableExport_) {
    state_->tableExport_ = std::make_unique<ExportService>();
    state_->tableExport_->attach(
        this, [this] { return static_cast<ExportEncoding>(state_->settings_.exports.encoding); },
        &state_->jobList_, [this] { components_->jobs_->refreshJobViews(); },
        [this](const std::u16string& text, bool error) { setStatus(text, error); },
        state_->backgroundExecutor_.get());
    state_->tableExport_->lineEndings = [this] {
      return static_cast<ExportLineEndings>(state_->settings_.exports.lineEndings);
    };
  }
  return *state_->tableExport_;
}

}  // namespace qv::app
