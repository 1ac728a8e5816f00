// The context the main window gives every metric picker it opens.

#include "app/frame/CMainFrame.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "core/tasks/TaskExecutor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

MetricPickerContext CMainFrame::metricPickerContext(bool addMode) {
  MetricPickerContext context;
  context.provider = workspace_ ? workspace_->metricProvider() : nullptr;
  context.executor = normalExecutor_.get();
  context.store = &metricSets();
  context.addMode = addMode;
  context.placement = &settings_.metrics.pickerPlacement;
  context.nameDisplay = static_cast<MetricNameDisplay>(settings_.metrics.counterNames);
  // Every open view follows a change of Show names at once.
  context.onNameDisplay = [this](MetricNameDisplay mode) {
    setCounterNameDisplay(static_cast<std::uint8_t>(mode));
  };
  return context;
}

}  // namespace qv::app
