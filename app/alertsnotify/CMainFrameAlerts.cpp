// Alerts in the window: the live alerts of the open documents, the engine that turns their matches into
// events, the history that keeps the events and their read state, the notifications, and the commands
// that step through a file's alerts and mark them read.

#include <QApplication>

#include <algorithm>

#include "alerts/definitions/CapturePolicy.h"
#include "alerts/engine/AlertRuleFromDefinition.h"
#include "alerts/history/FileFingerprint.h"
#include "alerts/live/DocumentLiveAlerts.h"
#include "app/alertsnotify/FunctionAction.h"
#include "app/alertsnotify/FunctionNotifier.h"
#include "app/alertsnotify/TrayTooltip.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/views/copy/RangeText.h"
#include "app/views/state/TailViewState.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/CaseText.h"
#include "core/text/NumberText.h"
#include "core/text/PathText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/extraction/FieldCondition.h"
#include "incidents/store/IncidentStore.h"
#include "search/checks/DefinitionChecks.h"
#include "search/livealerts/LiveAlertScanner.h"
#include "search/matchers/TextMatcher.h"
#include "sources/text/TextEncoding.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// 24 hours in milliseconds. A summary due later is reached in steps: the timer fires, and
// onSummaryTimer arms it again for the rest.
constexpr std::int64_t kMaxSummaryDelayMs = 86'400'000;
// alerts.historyPreview: the whole matching line, the matched text only, or nothing.
constexpr std::uint8_t kPreviewFull = 0;
// Showing nothing has no constant of its own: recordAlertEvent leaves the preview empty for every
// value other than these two.
constexpr std::uint8_t kPreviewMatch = 1;
// Limits only the matched-text preview; the full preview takes the event's text as it is.
constexpr std::size_t kMatchPreviewChars = 256;

// One alert of a file as Next/Previous Alert steps through them.
struct FileAlertOccurrence {
  // A byte offset in the file, compared directly with the view's caret.
  std::uint64_t start = 0;
  // May be 0; stepping then still selects one byte.
  std::uint32_t length = 0;
  std::uint64_t historyId = 0;  // 0: an event of the running engine only
};

}  // namespace

// The alert rules an earlier version kept in the settings become alert definitions, once per data folder.
void CMainFrame::migrateSettingsAlertRules() {
  // Without a store the flag stays unset, so a later run that has one still moves the rules.
  if (alertStore_ == nullptr || settings_.alerts.definitionsMigrated) return;
  const std::size_t moved = alertStore_->migrateRules(settings_.alertRules);
  // Set even when nothing was moved, and saved through the settings, so that the next start does
  // not move the same rules again.
  settings_.alerts.definitionsMigrated = true;
  scheduleSettingsSave();
  if (moved == 0) return;
  appLog(LogCategory::Alerts,
         format(u"{} alert rule{} moved to alert definitions", moved, moved == 1 ? u"" : u"s"),
         alertStore_->folder());
}

// May be called more than once. The notifier, the actions, the engine and the history are created
// only when absent, while the definitions, the problems and the monitoring are refreshed on each
// call. The history comes last because several conditions end the method before it; a call that
// finds a history already there also leaves before startIncidentStore.
void CMainFrame::startAlertServices() {
  if (!alertNotifier_)
    alertNotifier_ = std::make_unique<TrayNotifier>(this, [this](std::uint64_t sequence) {
      // A click on a message shows the incident of the event notified; without one it opens the newest
      // alert event the history keeps, else the one notified.
      if (showNotifiedIncident(sequence)) return;
      // Without a history the list is empty and the search goes on among the engine's recent
      // events.
      if (const std::vector<AlertRow> rows = alertHistory_ ? alertRows() : std::vector<AlertRow>{};
          !rows.empty()) {
        bringToFront();
        return goToAlertRecord(rows.front());
      }
      // Stays null when the engine no longer keeps the event with this sequence; the click then
      // only brings the window to the front.
      const AlertEvent* event = nullptr;
      if (alertEngine_)
        for (const AlertEvent& recent : alertEngine_->recentEvents())
          if (recent.sequence == sequence) event = &recent;
      if (event != nullptr)
        showAlertEventRecord(*event);
      else
        bringToFront();
    });
  wireTrayMenu();
  alertNotifier_->setAllowed(keepsTrayIcon());
  // Must exist before the engine block below, which passes the object it points to on to the
  // notification action.
  if (!trayNotifications_)
    trayNotifications_ = std::make_unique<FunctionNotifier>(
        [this](const NotificationRequest& request) { return notifyThroughTray(request); });
  // Guards the action list as well as the engine: without it a second call would append the same
  // four actions again, and one alert could beep or notify twice.
  if (!alertEngine_) {
    alertActions_.push_back(std::make_unique<NotificationAction>(
        *trayNotifications_,
        [this](std::uint32_t number) {
          // Looked up when the severity is asked for, so an edited rule counts with its present
          // severity. A rule that is gone, or a missing engine, gives warning.
          const AlertDefinition* definition = alertEngine_ ? alertEngine_->findDefinition(number) : nullptr;
          return definition != nullptr ? definition->severity : AlertSeverity::warning;
        },
        [this] { return settings_.alerts.notificationText; }, [] { return preciseNow(); }));
    // Only raises the flag; markAlertsRead lowers it again.
    alertActions_.push_back(std::make_unique<FunctionAction>(
        kAlertActionTray, [this](const AlertEvent&, const AlertRule&) { attention_ = true; }));
    alertActions_.push_back(std::make_unique<FunctionAction>(
        kAlertActionSound, [](const AlertEvent&, const AlertRule&) { QApplication::beep(); }));
    alertActions_.push_back(std::make_unique<FunctionAction>(
        kAlertActionForeground,
        [this](const AlertEvent& event, const AlertRule&) { showAlertEventRecord(event); }));
    // Built after the actions, which it receives here. The memory limit is read once, at creation,
    // and is at least one event: a setting of 0 becomes 1.
    alertEngine_ = std::make_unique<AlertEngine>(
        alertActions_,
        static_cast<std::size_t>(std::max<std::uint64_t>(settings_.alerts.historyInMemory, 1)));
  }
  // Outside the creation block, so that an engine that already exists also gets the present
  // definitions.
  alertEngine_->setDefinitions(alertDefinitions_);
  refreshAlertRuleProblems();
  conditionalMonitoring().loadMonitoring();
  disableUnapprovedAiAlerts();
  // Forensic Mode writes nothing of its own, and safe mode runs without the user's alerts.
  if (alertHistory_ || start_->global.safeMode || !settings_.alerts.history || forensicSession().active)
    return;
  AlertHistoryOptions options;
  options.path = start_->paths.dataFolder + u"/alerts.jsonl";
  options.maxRecords = settings_.alerts.historyMaxRecords;
  options.maxAgeDays = settings_.alerts.historyMaxAgeDays;
  // Runs on the history's writer: it only posts.
  options.onChange = [frame = this, alive = alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::AlertHistoryLoaded);
  };
  // Stays in place even when the load below fails, so later events are still handed to it and the
  // incident store is still started.
  alertHistory_ = std::make_unique<AlertHistory>(std::move(options));
  if (const Status loaded = alertHistory_->load(); !loaded) {
    const std::u16string path = start_->paths.dataFolder + u"/alerts.jsonl";
    const std::u16string text = u"Alert history could not be loaded: " + errorText(loaded.error());
    appLogError(LogCategory::Alerts, text, path);
    // A problem already listed under this key is left as it is.
    if (problems().find(u"alert-history") == nullptr)
      setProblem(FrameProblem{u"alert-history", text, path, kProblemError,
                              static_cast<std::uint8_t>(ProblemSource::Alerts),
                              ProblemTarget{ProblemTargetKind::File, path, std::nullopt}});
    setStatus(text, true);
    // Said once: the history's own report of the same fault does not replace it.
    alertHistoryHealthShown_ = alertHistory_->healthText();
  }
  startIncidentStore();
}

// Builds the full set of warnings the rules deserve now and then matches the problem list to it:
// stale ones go, the others are set. Definition 7 can have the key "rule|7" for an invalid pattern
// or "rule|compat|7" for the field condition. The common prefix "rule|" marks what this method may
// clear, so problems from elsewhere need other prefixes.
void CMainFrame::refreshAlertRuleProblems() {
  const auto alertsCategory = static_cast<std::uint8_t>(ProblemSource::Alerts);
  // The files the window reads as application logs, in tabs and in the background.
  std::vector<std::u16string> appLogPaths;
  const auto noteAppLog = [&appLogPaths](const DocumentSession* session) {
    if (session != nullptr && session->formatReference().kind == kFormatAppLog)
      appLogPaths.push_back(session->path());
  };
  // Tabs and background documents are both walked, since a rule can apply to a file that has no
  // tab.
  if (workspace_)
    for (const std::uint32_t id : workspace_->fileDocumentIds()) noteAppLog(workspace_->findEntryById(id));
  for (const auto& [key, document] : monitoring().backgroundDocuments().documents())
    noteAppLog(document.session.get());
  std::vector<FrameProblem> wanted;
  for (const AlertDefinition& definition : alertDefinitions_) {
    if (!definition.enabled) continue;
    const AlertRule rule = alertRuleFromDefinition(definition);
    // A rule without a pattern has nothing to compile, so it gets no warning here.
    if (rule.pattern.empty()) continue;
    SearchQuery query;
    query.text = rule.pattern;
    query.regex = rule.regex;
    query.matchCase = rule.matchCase;
    query.fieldCondition = rule.structured;
    // The matcher is built only to learn whether the pattern compiles and is then discarded. The
    // query has to carry the same options as the rule, or the test would judge another pattern.
    if (!makeTextMatcher(query)) {
      wanted.emplace_back(
          format(u"rule|{}", definition.number),
          format(u"Alert rule \"{}\" is not evaluated: its pattern is invalid", definition.name),
          std::u16string(), kProblemWarning, alertsCategory);
      // An invalid pattern ends the checks for this rule, so it gets one warning and not a second
      // about its field.
      continue;
    }
    if (!rule.structured) continue;
    // Only a condition that parses and tests the field 'message', in whatever case, goes on to the
    // warning.
    const std::optional<FieldCondition> condition = parseFieldCondition(rule.pattern);
    if (!condition || !equalsIgnoreCase(condition->field, u"message")) continue;
    // The application log's logger name moved from 'message' into 'component'.
    const std::u16string target = rule.path.empty() ? std::u16string() : absolutePath(rule.path);
    // An empty target stands for every file, so one open application log is enough for the
    // warning. With none open, none_of is true on the empty list and the rule is skipped.
    if (std::none_of(appLogPaths.begin(), appLogPaths.end(),
                     [&target](const std::u16string& path) { return target.empty() || path == target; }))
      continue;
    wanted.emplace_back(
        format(u"rule|compat|{}", definition.number),
        format(u"Alert rule \"{}\" tests the field 'message' of an application log: the logger "
               u"name after the level is now the separate field 'component' - check the condition",
               definition.name),
        rule.path, kProblemWarning, alertsCategory);
  }
  // The keys are copied out first, so that clearProblem does not run while the problem list is
  // being walked.
  std::vector<std::u16string> gone;
  for (const Problem& problem : problems_.entries())
    if (problem.key.starts_with(u"rule|") &&
        std::none_of(wanted.begin(), wanted.end(),
                     [&problem](const FrameProblem& kept) { return kept.key == problem.key; }))
      gone.push_back(problem.key);
  for (const std::u16string& key : gone) clearProblem(key);
  // Moves the problems out of the list, so this has to follow the search for stale keys, which
  // still reads them.
  for (FrameProblem& problem : wanted) setProblem(std::move(problem));
  refreshAlertDefinitionProblems();
}

// Clears exactly the keys that the last run noted in alertDefinitionProblems_ and then builds the
// list anew. The clearing comes before the test for a store, so without a store no old warning
// stays behind.
void CMainFrame::refreshAlertDefinitionProblems() {
  for (const std::u16string& key : alertDefinitionProblems_) clearProblem(key);
  alertDefinitionProblems_.clear();
  if (!alertStore_) return;
  const auto alertsCategory = static_cast<std::uint8_t>(ProblemSource::Alerts);
  for (const AlertDefinitionEntry& entry : alertStore_->entries()) {
    FrameProblem problem;
    // An entry that did not load is keyed by its file's path, one that loaded by its number.
    if (!entry.loaded) {
      problem = FrameProblem{u"alertdef|file|" + entry.path,
                             u"An alert cannot be read and is not evaluated: " + entry.problem, entry.path,
                             kProblemWarning, alertsCategory};
    } else if (entry.definition.enabled) {
      // Empty when the condition and the capture policy can both be used. Otherwise only the first
      // reason is shown, so mending it may bring up the next.
      const std::vector<std::u16string> reasons =
          liveAlertProblems(entry.definition.condition, checkCapturePolicy(entry.definition.capture));
      if (reasons.empty()) continue;
      problem =
          FrameProblem{format(u"alertdef|{}", entry.definition.number),
                       format(u"Alert \"{}\" is not evaluated: {}", entry.definition.name, reasons.front()),
                       entry.path, kProblemWarning, alertsCategory};
    } else {
      // A disabled alert is not expected to run, so its faults are not reported.
      continue;
    }
    // The key has to be copied before the next line moves the problem away.
    alertDefinitionProblems_.push_back(problem.key);
    setProblem(std::move(problem));
  }
}

// Serves documents in tabs only, as the session is looked up in the workspace. The scanner kept
// here is the one takeLiveAlertMatches later empties, under the same document id.
void CMainFrame::applyDocumentLiveAlerts(std::uint32_t documentId) {
  if (!workspace_ || alertDefinitions_.empty()) return;
  DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr) return;
  // A document is matched by its own path, its sources' dated series and the series it follows.
  const std::optional<NamePattern> pattern = series_->seriesPatternOf(documentId);
  // The pattern pointer refers to the local optional above, so it is valid for this call only; it
  // is null when the document follows no series.
  std::shared_ptr<LiveAlertScanner> scanner =
      applyLiveAlerts(*session, alertDefinitions_, pattern ? &*pattern : nullptr);
  if (scanner)
    liveAlertScanners_[documentId] = std::move(scanner);
  else
    liveAlertScanners_.erase(documentId);
}

// Carries matches from the scanner to the engine and the resulting events on to onAlertsFired. A
// scanner whose document is gone, both in tabs and in the background, is dropped here.
void CMainFrame::takeLiveAlertMatches(std::uint32_t documentId) {
  const auto found = liveAlertScanners_.find(documentId);
  if (found == liveAlertScanners_.end()) return;
  DocumentSession* session = monitoring().findAnySession(documentId);
  if (session == nullptr) {
    liveAlertScanners_.erase(found);
    return;
  }
  // Taken before the engine is tested, so matches found while there is no engine are dropped and
  // do not wait for one.
  std::vector<LiveAlertMatch> matches = found->second->takeMatches();
  if (matches.empty() || !alertEngine_) return;
  // Until the hand-over closes it, a background document may still read a file a tab opened since: the
  // tab reports those lines, so the same line never fires twice.
  if (BackgroundDocuments::isBackgroundId(documentId) && workspace_) {
    // Returning from this loop discards the matches already taken from the background scanner.
    // Paths are compared because the two documents have different ids.
    for (const std::uint32_t tab : workspace_->fileDocumentIds()) {
      const DocumentSession* shown = workspace_->findEntryById(tab);
      if (shown != nullptr && shown->path() == session->path()) return;
    }
  }
  onAlertsFired(
      alertEngine_->onLiveMatches(session->fileName(), std::move(matches), preciseNow(), isUserLooking()));
}

// Goes from the event to its document, then to the first view of that document, and gives up
// without a message when either is missing.
void CMainFrame::showAlertEventRecord(const AlertEvent& event) {
  DocumentSession* session = workspace_ ? workspace_->findEntryById(event.location.docId) : nullptr;
  // A match of a file watched without a tab opens that file in one.
  if (session == nullptr) session = openBackgroundEventFile(event);
  if (session == nullptr) return;
  const std::vector<std::uint32_t> views = workspace_->viewsOfDocument(session->id());
  // The view has to be active before the selection below, which works on whichever view is active.
  // That selection covers at least one byte, even for a match of length 0.
  if (views.empty() || !workspace_->activateDocument(views.front())) return;
  lastActivatedView_ = views.front();
  refreshWorkspaceView();
  // A file replaced since the match has other bytes at its offset: the tab is shown without a selection.
  if (session->identity() == event.location.fileIdentity)
    selectInActiveView(event.location.offset,
                       event.location.offset + std::max<std::uint32_t>(event.location.length, 1));
  bringToFront();
}

// Works out tooltip, picture and visibility afresh from the current state, so it can be called
// after any change. It does nothing while the window is closing.
void CMainFrame::refreshTrayIcon() {
  if (!alertNotifier_ || exiting_) return;
  TrayTooltipInfo info;
  info.monitoredFiles = workspace_ ? static_cast<std::uint32_t>(workspace_->fileDocumentIds().size()) : 0;
  // Files watched without a tab are added to those in tabs.
  info.monitoredFiles += static_cast<std::uint32_t>(monitoring().backgroundMonitoredCount());
  info.activeRules =
      static_cast<std::uint32_t>(std::count_if(alertDefinitions_.begin(), alertDefinitions_.end(),
                                               [](const AlertDefinition& rule) { return rule.enabled; }));
  info.unreadAlerts = unreadAlertCount();
  // Without a tail monitor nothing counts as paused.
  info.paused = tailMonitor_ && tailMonitor_->paused();
  alertNotifier_->setToolTip(trayTooltipText(info));
  // Paused takes precedence over unread: with monitoring paused and 3 unread alerts the picture is
  // the paused one.
  alertNotifier_->setImage(info.paused             ? TrayImage::paused
                           : info.unreadAlerts > 0 ? TrayImage::unread
                                                   : TrayImage::normal);
  // With the setting off the icon still shows while alerts are unread or the window is hidden,
  // since it may then be the only way back to the window.
  alertNotifier_->setShown(settings_.general.trayIcon || info.unreadAlerts > 0 || !isVisible());
}

// All three must hold. The engine receives the answer along with live matches and due summaries.
bool CMainFrame::isUserLooking() const {
  return windowActive_ && isVisible() && !isMinimized();
}

// The one path for fired events, from live matches as well as from due summaries. The history is
// written first because the incidents need its record ids, and the views, icon and status strip
// are refreshed once all of that is stored.
void CMainFrame::onAlertsFired(std::vector<AlertEvent> events) {
  if (events.empty()) return;
  std::vector<std::uint64_t> historyRecords;
  // One id for each event, in the same order, so both lists can be read by the same index. The id
  // is 0 when there is no history.
  for (const AlertEvent& event : events) historyRecords.push_back(recordAlertEvent(event));
  recordIncidents(events, historyRecords);
  refreshAlertViews();
  // A batch of several events shows only its last one in the status bar.
  const AlertEvent& last = events.back();
  setStatus(format(u"Alert: {} \u2014 {}{}", last.ruleName, last.file,
                   last.count > 1 ? format(u" ({} matches)", formatThousands(last.count)) : std::u16string()),
            false);
  updateTrayIcon();
  updateStatusStrip();
  // The engine's next due time may have changed with these events, so the timer is set anew.
  rescheduleSummaries();
}

// Returns the id of the new record, or 0 without a history, the same 0 that marks an occurrence
// without a record in stepAlertInFile.
std::uint64_t CMainFrame::recordAlertEvent(const AlertEvent& event) {
  if (!alertHistory_) return 0;
  AlertHistoryRecord record;
  record.rule = event.rule;
  record.ruleName = event.ruleName;
  record.utc = event.location.time;
  record.fileIdentity = event.location.fileIdentity;
  record.offset = event.location.offset;
  record.length = event.location.length;
  record.count = event.count;
  record.aggregated = event.aggregated;
  // The rule's path is a fallback for a document that is no longer open; the session's own path
  // replaces it below.
  if (const AlertRule* rule = alertEngine_ ? alertEngine_->findRule(event.rule) : nullptr)
    record.path = rule->path;
  DocumentSession* session = monitoring().findAnySession(event.location.docId);
  // A document reloaded with another file since the match no longer knows the match's line or bytes.
  const bool sameFile = session != nullptr && session->generation() == event.location.fileGeneration;
  if (session != nullptr) {
    record.path = session->path();
    record.encoding = encodingDisplayName(session->encoding());
    if (sameFile) {
      // The line number and fingerprint are read from the document as it is now, so they are
      // filled in only while it still has the generation of the match.
      record.line = session->lineNumberAt(event.location.offset);
      const FileFingerprint around = fileFingerprint(*session, event.location.offset, event.location.length);
      record.fingerprint = around.fingerprint;
      record.fpBefore = around.fpBefore;
      record.fpMatch = around.fpMatch;
      record.fpAfter = around.fpAfter;
    }
  }
  if (settings_.alerts.historyPreview == kPreviewFull) {
    // Uses the text the event carries, so it works even when the document is closed or reloaded.
    // The matched-text preview reads the file and needs the same generation.
    record.preview = event.location.text;
  } else if (settings_.alerts.historyPreview == kPreviewMatch && sameFile) {
    const std::uint64_t offset = event.location.offset;
    // The length is cut so that the end cannot wrap around: 3 bytes below the largest offset, a
    // length of 10 becomes 3. If reading the range fails, the preview stays empty and the record
    // is still written.
    ByteSpan match{offset, offset + std::min<std::uint64_t>(event.location.length, UINT64_MAX - offset)};
    if (const Result<std::u16string> text =
            rangeText(session->scanner(), match, kMatchPreviewChars, false, false, false))
      record.preview = *text;
  }
  return alertHistory_->recordAlert(std::move(record));
}

// The history's count wins when there is one. The fallback counts only the events the engine still
// holds in memory.
std::uint64_t CMainFrame::unreadAlertCount() const {
  if (alertHistory_) return alertHistory_->unreadCount();
  if (!alertEngine_) return 0;
  const auto& recent = alertEngine_->recentEvents();
  return static_cast<std::uint64_t>(
      std::count_if(recent.begin(), recent.end(), [](const AlertEvent& event) { return event.unread; }));
}

void CMainFrame::markAlertsRead() {
  // History and engine each keep their own read state and unreadAlertCount may ask either, so both
  // are marked.
  if (alertHistory_) alertHistory_->markAllRead();
  if (alertEngine_) alertEngine_->markAllRead();
  // Every incident up to now has been seen with its alerts.
  if (incidentStore_) {
    (void)incidentStore_->acknowledgeAll(preciseNow());
    refreshIncidentCounts();
  }
  // Lowered before the refreshes below, so that they see the final state.
  attention_ = false;
  refreshAlertViews();
  updateTrayIcon();
  updateStatusStrip();
}

// Gathers the alerts of the active file, orders them by position and selects the nearest one after
// or before the caret. There is no wrap-around: past the last or first alert a message is shown
// and the selection stays.
void CMainFrame::stepAlertInFile(bool next) {
  const ViewState* view = activeView();
  DocumentSession* session = activeDocument();
  if (view == nullptr || session == nullptr) return;
  std::vector<FileAlertOccurrence> occurrences;
  // The history is searched by file identity, so it also finds alerts from before the document was
  // opened. An empty identity cannot be looked up that way, and the engine's events are used,
  // matched by document id and generation.
  if (alertHistory_ && session->identity() != FileIdentity{}) {
    for (const AlertHistoryEntry& entry : alertHistory_->entriesForFile(session->identity()))
      occurrences.push_back({entry.offset, entry.length, entry.id});
  } else if (alertEngine_) {
    for (const AlertEvent& event : alertEngine_->recentEvents())
      if (event.location.docId == session->id() && event.location.fileGeneration == session->generation())
        occurrences.push_back({event.location.offset, event.location.length, 0});
  }
  // The search below depends on ascending starts.
  std::stable_sort(
      occurrences.begin(), occurrences.end(),
      [](const FileAlertOccurrence& a, const FileAlertOccurrence& b) { return a.start < b.start; });
  // Alerts past the end of a file that has been truncated since are gone with their lines.
  const std::uint64_t end = session->size();
  std::erase_if(occurrences,
                [end](const FileAlertOccurrence& occurrence) { return occurrence.start >= end; });

  const TailViewState& tail = tailStateOf(view->viewId);
  // The lower end of the selection is the reference. With 100 to 120 selected, next looks above
  // 100 and previous below 100, so the current alert is not chosen again and one starting at 110
  // is not skipped.
  const std::uint64_t caret = std::min(tail.caret, tail.anchor);
  std::optional<std::size_t> chosen;
  // Next stops at the first start above the caret, while previous runs on and keeps the last one
  // below it. With starts 10, 50 and 90 and the caret at 50, next gives 90 and previous gives 10.
  // Of several alerts at one offset, a step therefore reaches only one.
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    if (next && occurrences[i].start > caret) {
      chosen = i;
      break;
    }
    if (!next && occurrences[i].start < caret) chosen = i;
  }
  if (!chosen) {
    setStatus(occurrences.empty() ? u"No alerts in this file."
              : next              ? u"No next alert in this file (the last one is before the caret)."
                                  : u"No previous alert in this file.",
              false);
    return;
  }
  const FileAlertOccurrence& found = occurrences[*chosen];
  selectInActiveView(found.start, found.start + std::max<std::uint32_t>(found.length, 1));
  // Only an alert from the history can be marked read one at a time; an event known to the engine
  // alone keeps its state.
  if (found.historyId != 0 && alertHistory_) {
    alertHistory_->markRead(found.historyId);
    refreshAlertViews();
    updateTrayIcon();
  }
  // Counts from 1 and only among the alerts still inside the file.
  setStatus(format(u"Alert {} of {} in this file", *chosen + 1, occurrences.size()), false);
  updateStatusStrip();
}

void CMainFrame::onSummaryTimer() {
  // Stops the timer so that it fires once for each time it is set.
  timers_.kill(2);
  if (alertEngine_) onAlertsFired(alertEngine_->takeDueWindows(preciseNow(), isUserLooking()));
  // Needed even after the line above, because onAlertsFired returns early on an empty list and
  // would leave the timer off.
  rescheduleSummaries();
}

// Keeps at most one summary timer running. The old one is stopped before any return, so without an
// engine or a due time none is left.
void CMainFrame::rescheduleSummaries() {
  timers_.kill(2);
  if (!alertEngine_) return;
  const std::optional<std::int64_t> due = alertEngine_->nextSummaryDue();
  if (!due) return;
  const std::int64_t now = preciseNow();
  // The time difference is in units of which 10,000 make a millisecond. Adding 1 keeps the timer
  // from firing too early: 25,000 units give 2 + 1 = 3 ms. A time already past gives 1 ms.
  const std::int64_t delay = *due <= now ? 1 : std::min((*due - now) / 10'000 + 1, kMaxSummaryDelayMs);
  timers_.start(2, delay);
}

// True means the id was one of these commands, not that it had an effect; false leaves the id to
// the caller.
bool CMainFrame::dispatchAlertCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kNextAlert:
    case cmd::kPreviousAlert:
      stepAlertInFile(id == cmd::kNextAlert);
      return true;
    case cmd::kMarkAlertsRead:
      markAlertsRead();
      return true;
    case cmd::kShowAlerts:
      showAlertsView();
      return true;
    default:
      return false;
  }
}

}  // namespace qv::app
