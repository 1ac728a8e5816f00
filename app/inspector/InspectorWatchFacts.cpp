// The Inspector's facts of a file tab that live outside the document: whether the file is monitored in
// the background, the alert rules that watch it with its unread and last alert, and the dated series
// it belongs to with the folder watch that follows it.

#include <algorithm>

#include "alerts/engine/AlertEngine.h"
#include "alerts/history/AlertHistory.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/inspector/IBackgroundWatches.h"
#include "app/inspector/IInspectedSeries.h"
#include "app/inspector/IInspectorHost.h"
#include "app/inspector/IWatchedAlerts.h"
#include "app/inspector/InspectorComponent.h"
#include "core/text/display/DisplayText.h"
#include "documents/inspector/InspectorContext.h"
#include "documents/session/DocumentSession.h"
#include "sources/watch/TailMonitor.h"

namespace qv::app {
namespace {

InspectorSeriesMode inspectorModeOf(SeriesMode mode) {
  switch (mode) {
    case SeriesMode::On:
      return InspectorSeriesMode::On;
    case SeriesMode::Off:
      return InspectorSeriesMode::Off;
    case SeriesMode::Auto:
      break;
  }
  return InspectorSeriesMode::Auto;
}

// The tracker's states and the Inspector's are the same eight, in the same order.
InspectorSeriesState inspectorStateOf(FileSeriesTracker::SeriesState state) {
  return static_cast<InspectorSeriesState>(static_cast<std::uint8_t>(state));
}

InspectorSeries inspectorSeriesOf(const FileSeriesTracker::Series& series) {
  InspectorSeries shown;
  shown.state = inspectorStateOf(series.state);
  shown.mode = inspectorModeOf(series.mode);
  shown.reason = series.why;
  if (series.pattern) {
    shown.pattern = series.pattern->text();
    if (series.liveValues.day != 0) shown.currentDay = series.liveValues.day;
  }
  shown.patternChosen = series.chosenPattern.has_value();
  shown.filesFitting = series.confirmedByFolder ? series.matchingNames : 0;
  if (series.nextPath) shown.nextFile = fileNameOfPath(*series.nextPath);
  shown.nextCannotOpenYet = series.openFailures > 0;
  shown.lastSwitch = series.lastSwitch;
  shown.previousFile = std::u16string(fileNameOfPath(series.previousPath));
  shown.ignoredFile = series.aheadName.value_or(std::u16string());
  shown.currentPath = series.livePath;
  return shown;
}

}  // namespace

void InspectorComponent::addInspectorWatchFacts(const DocumentSession& session, std::uint32_t viewId,
                                                InspectorContext& context) const {
  const std::u16string& path = session.path();
  context.background = peers_->monitoring.isMonitoredInBackground(path);
  context.followDatedNames = settings_.settings().rotation.followDatedNames;

  if (const AlertEngine* engine = peers_->alerts.alertEngine()) {
    for (const AlertDefinition& definition : engine->alertsWatchingPath(path))
      context.alertRules.push_back(InspectorAlertRule{definition.name, definition.enabled});
  }
  if (AlertHistory* history = peers_->alerts.alertHistory()) {
    AlertHistoryFilter filter;
    filter.text = path;  // a part of the path: the exact path (Linux names differ by case) is checked below
    for (const AlertHistoryEntry& entry : history->query(filter)) {
      if (history->textAt(entry.path) != path) continue;
      if (!context.lastAlert)
        context.lastAlert = InspectorLastAlert{entry.utc, history->textAt(entry.ruleName)};
      if (!entry.acked) ++context.unreadAlerts;
    }
  }

  const InspectedSeries inspected = peers_->series.inspectedSeriesOf(session.id(), viewId);
  if (inspected.series == nullptr) return;
  context.series = inspectorSeriesOf(*inspected.series);
  context.isPreviousFile = inspected.isPreviousFile;
  context.previousFilesListed = inspected.previousFilesListed;
  const TailMonitor* monitor = host_.tailMonitor();
  if (inspected.folderWatchId == 0 || monitor == nullptr) return;
  const std::optional<TailWatchStatus> folder = monitor->status(inspected.folderWatchId);
  if (!folder) return;
  context.hasFolderWatch = true;
  context.folderOffline = folder->unavailable;
  context.folderNotifications = folder->notificationsExpected && !folder->folderWatchFailed;
  context.folderPolled = folder->polled;
  context.folderPollMs = folder->pollIntervalMs > 0 ? static_cast<std::uint64_t>(folder->pollIntervalMs) : 0;
}

}  // namespace qv::app
