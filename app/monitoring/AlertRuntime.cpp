// What every alert is doing now, read from the alert store, the activation service, the open and
// background documents, the dated series and the incidents; nothing here changes them.

#include <algorithm>
#include <mutex>

#include "alerts/activation/ActivationStatus.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/live/LiveAlertsForFile.h"
#include "alerts/metrics/AlertEvaluator.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/incidents/IIncidentTriggers.h"
#include "app/livesources/ISourceWatches.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/IMonitoredAlerts.h"
#include "app/monitoring/IMonitoringHost.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesFrameState.h"
#include "core/base/Format.h"
#include "core/time/TimeValue.h"
#include "documents/index/DocumentJob.h"
#include "documents/session/DocumentSession.h"
#include "incidents/model/OccurrenceJson.h"
#include "search/checks/DefinitionChecks.h"
#include "search/launch/RequestDefinition.h"
#include "search/livealerts/LiveAlertScanner.h"
#include "series/tracker/FileSeriesTracker.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kWaitingReason =
    u"its file is not there or cannot be opened now - Varnek watches for it and opens it when it is";

bool isEventLogPath(std::u16string_view path) {
  return path.starts_with(u"eventlog://") || path.starts_with(u"evtx://");
}

// Asks liveAlertsForFile which conditions apply to the session's path and looks for the alert's
// number among them. The pattern is null for a document without a series pattern.
bool watchesDocument(const std::vector<AlertDefinition>& running, const DocumentSession& session,
                     const NamePattern* pattern, std::uint32_t number) {
  const std::vector<LiveAlertCondition> conditions = liveAlertsForFile(running, session.path(), pattern);
  return std::any_of(conditions.begin(), conditions.end(),
                     [number](const LiveAlertCondition& condition) { return condition.alertId == number; });
}

// One consistent reading of the document's alert progress: the job's figures are taken together under
// its lock.
AlertWatchedFile runtimeWatchOf(const DocumentSession& session, std::u16string_view via) {
  AlertWatchedFile watch;
  watch.path = session.path();
  const FileIdentity& identity = session.identity();
  // A file id of zeros counts as no identity, and the text is then left at its default.
  if (identity.fileId != std::array<std::uint8_t, 16>{}) watch.fileIdentity = fileIdentityText(identity);
  watch.via = std::u16string(via);
  watch.size = static_cast<std::int64_t>(session.size());
  watch.lastAppendAt = session.lastGrowthAt();
  watch.armedAtOffset = static_cast<std::int64_t>(session.alertStartPosition());
  watch.armedAt = session.alertStartTime();
  // A session without a job has no scan figures, so position and lastEvaluationAt keep their
  // defaults.
  if (const std::shared_ptr<DocumentJob>& job = session.job()) {
    const std::lock_guard lock(job->mutex);
    watch.position = static_cast<std::int64_t>(job->alertPosition);
    watch.lastEvaluationAt = job->alertScanTime;
  }
  watch.fileState = std::u16string(watchedFileStateName(static_cast<std::uint8_t>(session.liveStatus())));
  if (watch.fileState != u"ok") watch.lastError = format(u"the file is {} now", watch.fileState);
  return watch;
}

// Folds one file into the alert's totals: the worst failure count wins, while the error is that of
// the last file added that has one. Files with 2, 5 and 0 failed checks give 5, and a file without
// an error leaves an earlier one standing.
void takeWatch(AlertRuntimeStatus& status, AlertWatchedFile watch) {
  status.consecutiveFailures = std::max(status.consecutiveFailures, watch.failedChecks);
  if (!watch.lastError.empty()) status.lastError = watch.lastError;
  status.watches.push_back(std::move(watch));
}

void takeSeries(AlertRuntimeStatus& status, const FileSeriesTracker::Series& series) {
  // A non-empty state marks the figures as taken, so with two tabs in different series the alert
  // reports the one met first.
  if (!status.series.state.empty()) return;
  status.series.state = std::u16string(seriesStateName(series.state));
  status.series.livePath = series.livePath;
  status.series.previousPath = series.previousPath;
  status.series.switches = series.switches;
  status.series.lastSwitchAt = series.lastSwitch;
  status.series.failedOpens = series.openFailures;
  // A series that follows or switches is working, so its why is no error; in another state it
  // replaces whatever error the files left.
  if (series.state != FileSeriesTracker::SeriesState::Following &&
      series.state != FileSeriesTracker::SeriesState::Switching && !series.why.empty())
    status.lastError = series.why;
}

}  // namespace

// Gives one status per stored alert, in the store's order, disabled ones included; no answer from
// the store gives an empty list. Path, last trigger and activation are filled here, the state by
// fillRuntimeState.
std::vector<AlertRuntimeStatus> MonitoringComponent::alertRuntimeStatuses() {
  std::vector<AlertRuntimeStatus> statuses;
  const std::optional<std::vector<AlertDefinition>> stored = alerts_.storedAlerts();
  if (!stored) return statuses;
  const std::vector<MetricAlertStatus> metricStatuses =
      alertEvaluator_ ? alertEvaluator_->statuses() : std::vector<MetricAlertStatus>{};
  const std::int64_t now = preciseNow();
  for (const AlertDefinition& definition : *stored) {
    AlertRuntimeStatus status;
    status.number = definition.number;
    // The first file source stands for the alert. One that reads only event logs keeps an empty
    // path, which later ends the search for its series early.
    for (const SearchSource& source : definition.condition.sources)
      if (source.kind == SourceKind::source && !isEventLogPath(source.path)) {
        status.path = source.path;
        status.seriesPattern = source.series;
        break;
      }
    if (const std::optional<std::int64_t> triggered =
            peers_->incidents.lastIncidentTriggerOf(definition.number))
      status.lastTriggerAt = *triggered;
    const bool conditional = definition.activation.base != ActivationBase::always;
    if (const std::optional<ActivationStatus> activation =
            conditional ? activations_.alertActivation(definition.id, now) : std::nullopt) {
      status.hasActivation = true;
      status.reasons = activation->reasons;
      status.nextStart = activation->nextWindowStart;
      status.activationText = activations_.alertActivationText(definition.id);
    }
    // A disabled alert keeps the default state, reason and watches.
    if (definition.enabled) fillRuntimeState(definition, metricStatuses, status);
    statuses.push_back(std::move(status));
  }
  return statuses;
}

// Tries the states in a fixed order and returns at the first that fits: dormant, not evaluated,
// collecting, watching, waiting for a file. So a dormant alert is not reported for a problem in
// its definition, and files are gone through only for an alert that passed the earlier tests.
void MonitoringComponent::fillRuntimeState(const AlertDefinition& definition,
                                           const std::vector<MetricAlertStatus>& metricStatuses,
                                           AlertRuntimeStatus& status) {
  if (definition.activation.base != ActivationBase::always && !activations_.alertActiveNow(definition)) {
    status.state = AlertRuntimeState::dormant;
    status.reason = activations_.alertActivationText(definition.id);
    return;
  }
  const std::vector<std::u16string> problems =
      liveAlertProblems(definition.condition, checkCapturePolicy(definition.capture));
  if (!problems.empty()) {
    status.state = AlertRuntimeState::notEvaluated;
    status.reason = problems.front();
    return;
  }
  if (usesMetricSource(definition.condition)) {
    status.state = AlertRuntimeState::collecting;
    // If several entries carry the alert's number, the last one with a reason is shown; with none
    // the reason stays as it was.
    for (const MetricAlertStatus& metric : metricStatuses)
      if (metric.number == definition.number && !metric.reason.empty()) status.reason = metric.reason;
    return;
  }
  // Previous files of rotated logs still read to their end are listed last, as "previous".
  std::vector<std::pair<const DocumentSession*, std::uint64_t>> previousFiles;
  // The scanner's count of lines and the background monitor's checks of the file.
  const auto checksOf = [this, &definition](AlertWatchedFile& watch, const DocumentSession& session,
                                            std::uint64_t watchKey) {
    if (const std::optional<std::uint64_t> lines = alerts_.linesEvaluated(session.id()))
      watch.linesEvaluated = *lines;
    // A record the alert could not test is said where a reading problem of the file would be.
    if (const std::optional<std::u16string> untested = alerts_.untestedNote(session.id(), definition.number);
        untested && watch.lastError.empty())
      watch.lastError = *untested;
    // Key 0 means that no watch is known for the document, and without a tail monitor there is
    // nothing to ask; the check time and failure count then stay as they are.
    if (host_.tailMonitor() == nullptr || watchKey == 0) return;
    if (const std::optional<TailWatchStatus> checked = host_.tailMonitor()->status(watchKey)) {
      watch.lastCheckAt = checked->lastLook;
      watch.failedChecks = checked->errorLevel;
    }
  };
  // A tab's earlier file of a rotated log, no longer shown, read to its end before it closes.
  const auto isHeldPreviousFile = [this](std::uint32_t documentId) {
    // Held means both: no view shows the document and it is queued for closing. The workspace is
    // used without a null check because the lambda is called only inside the loop over the
    // workspace's documents.
    if (!peers_->series.state() || !host_.workspace()->viewsOfDocument(documentId).empty()) return false;
    return std::any_of(
        peers_->series.state()->previousFilesToClose.begin(),
        peers_->series.state()->previousFilesToClose.end(),
        [documentId](const PreviousFileToClose& queued) { return queued.documentId == documentId; });
  };
  if (Workspace* workspace = host_.workspace())
    for (const std::uint32_t documentId : workspace->fileDocumentIds()) {
      const DocumentSession* session = workspace->findEntryById(documentId);
      const std::optional<NamePattern> pattern = peers_->series.seriesPatternOf(documentId);
      // Files are matched against alertDefinitions(), not against the stored definition at hand,
      // so an alert in the store but missing from that list gets no watch. The pattern pointer is
      // good for this pass of the loop only.
      if (session == nullptr || !watchesDocument(alerts_.alertDefinitions(), *session,
                                                 pattern ? &*pattern : nullptr, definition.number))
        continue;
      const std::uint64_t watchKey = peers_->watches.watchKeyOf(documentId).value_or(0);
      // Put aside before takeSeries can run, so that a file already left behind neither heads the
      // list nor supplies the series.
      if (isHeldPreviousFile(documentId)) {
        previousFiles.emplace_back(session, watchKey);
        continue;
      }
      AlertWatchedFile watch = runtimeWatchOf(*session, u"tab");
      checksOf(watch, *session, watchKey);
      takeWatch(status, std::move(watch));
      // Comes after takeWatch, so that a failing series overrides the error of its file.
      if (const FileSeriesTracker::Series* series = peers_->series.seriesOf(documentId))
        takeSeries(status, *series);
    }
  if (backgroundDocuments_)
    for (const auto& [path, document] : backgroundDocuments_->documents()) {
      if (!document.session ||
          !watchesDocument(alerts_.alertDefinitions(), *document.session, nullptr, definition.number))
        continue;
      if (isPreviousSeriesFile(path)) {
        previousFiles.emplace_back(document.session.get(), document.watch);
        continue;
      }
      AlertWatchedFile watch = runtimeWatchOf(*document.session, u"background");
      checksOf(watch, *document.session, document.watch);
      takeWatch(status, std::move(watch));
    }
  // Both loops have put their previous files aside by now. Adding them last also means that an
  // error of theirs ends up as the alert's lastError.
  for (const auto& [session, watchKey] : previousFiles) {
    AlertWatchedFile watch = runtimeWatchOf(*session, u"previous");
    checksOf(watch, *session, watchKey);
    takeWatch(status, std::move(watch));
  }
  if (!status.watches.empty()) {
    status.state = AlertRuntimeState::watching;
    return;
  }
  status.state = AlertRuntimeState::waitingForFile;
  status.reason = std::u16string(kWaitingReason);
  // The general reason stands unless the path is a monitored source and a series tracker exists to
  // explain more.
  if (status.path.empty() || findMonitoredSource(status.path) == nullptr ||
      peers_->series.seriesTracker() == nullptr)
    return;
  // The series is found by its live path. With no why of its own, the reason reads: its series has
  // no file to open yet (looking for the newest).
  for (const auto& [id, series] : peers_->series.seriesTracker()->series())
    if (series.livePath == status.path) {
      status.reason = u"its series has no file to open yet (" +
                      (series.why.empty() ? std::u16string(u"looking for the newest") : series.why) + u")";
      return;
    }
}

}  // namespace qv::app
