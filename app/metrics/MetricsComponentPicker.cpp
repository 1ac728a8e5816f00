// The context the window gives every metric picker it opens.

#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/metrics/IMetricsHost.h"
#include "app/metrics/MetricsComponent.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "core/tasks/TaskExecutor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

MetricPickerContext MetricsComponent::metricPickerContext(bool addMode) {
  MetricPickerContext context;
  context.provider = host_.workspace() ? host_.workspace()->metricProvider() : nullptr;
  context.executor = executors_.normalExecutor();
  context.store = &metricSets();
  context.addMode = addMode;
  context.placement = &settings().metrics.pickerPlacement;
  context.nameDisplay = static_cast<MetricNameDisplay>(settings().metrics.counterNames);
  // Every open view follows a change of Show names at once.
  context.onNameDisplay = [this](MetricNameDisplay mode) {
    setCounterNameDisplay(static_cast<std::uint8_t>(mode));
  };
  return context;
}

}  // namespace qv::app
