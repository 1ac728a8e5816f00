// The alerts of the window: the engine, the history and the notifications, the live alerts of the open
// documents, and the commands that step through a file's alerts and mark them read.

#include "app/alerts/AlertsComponent.h"
#include "app/alertsview/IAlertEventViews.h"
#include "app/findbar/IFindQueries.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/incidents/IAlertIncidents.h"
#include "app/managealerts/IAlertCounterPicker.h"
#include "app/managealerts/IEvidenceMetricSets.h"
#include "app/monitoring/IAlertMonitoring.h"
#include "app/recent/IRecentEntries.h"
#include "app/series/IFollowedSeries.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

#include "alerts/definitions/CapturePolicy.h"
#include "alerts/engine/AlertEngine.h"
#include "alerts/engine/AlertRuleFromDefinition.h"
#include "alerts/engine/AppliesToApplicationLog.h"
#include "alerts/engine/NotificationAction.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/history/FileFingerprint.h"
#include "alerts/live/DocumentLiveAlerts.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/IAlertsHost.h"
#include "app/alertsnotify/FunctionAction.h"
#include "app/alertsnotify/FunctionNotifier.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/conditionalmonitoring/IAlertEditorTargets.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/problems/IProblemsList.h"
#include "app/views/copy/RangeText.h"
#include "app/views/state/TabView.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/problems/Problem.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/paths/PathText.h"
#include "core/time/TimeValue.h"
#include "documents/live/HeldGeneration.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/extraction/FieldCondition.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DescriptionTexts.h"
#include "search/livealerts/LiveAlertScanner.h"
#include "search/matchers/TextMatcher.h"
#include "search/service/IncompleteTexts.h"
#include "sources/text/TextEncoding.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// One day, the longest single wait. A summary due later is reached in steps, because the timer
// handler works out the delay again each time it fires.
constexpr std::int64_t kMaxSummaryDelayMs = 86'400'000;
// alerts.historyPreview: the whole matching line, the matched text only, or nothing.
constexpr std::uint8_t kPreviewFull = 0;
// A setting other than this or kPreviewFull stores no preview, except for the note of an untested
// record.
constexpr std::uint8_t kPreviewMatch = 1;
// Limits the stored text when only the match is kept, however long the match is.
constexpr std::size_t kMatchPreviewChars = 256;

// One alert of a file as Next/Previous Alert steps through them.
struct FileAlertOccurrence {
  // Byte offset in the file; stepping sorts and compares by it.
  std::uint64_t start = 0;
  std::uint32_t length = 0;
  std::uint64_t historyId = 0;  // 0: an event of the running engine only
};

}  // namespace

// Takes only the frame's services and a few direct collaborators. The other components arrive
// later through takePeers, so methods that use peers_ must not run before that.
AlertsComponent::AlertsComponent(const FrameServices& services, WindowRole role, IAlertsHost& host,
                                 IAlertActivations& activations, const IProblemsList& problemKeys)
    : start_(services.start),
      role_(role),
      host_(host),
      strip_(services.strip),
      activations_(activations),
      problemKeys_(problemKeys),
      status_(services.status),
      problems_(services.problems),
      settings_(services.settings),
      active_(services.activeView) {}

// Defined here, where the classes held by unique pointers are complete, as their deletion
// requires.
AlertsComponent::~AlertsComponent() = default;

// Registers the reading and stepping commands, then those that change definitions, which have a
// dispatcher of their own.
void AlertsComponent::registerCommands(CommandTable& table) {
  const auto run = [this](std::uint16_t id) { dispatchAlertCommand(id); };
  // Next and Previous Alert act on the file in front.
  table.add(
      cmd::kNextAlert, cmd::kPreviousAlert, run,
      [this](std::uint16_t) {
        return CommandItemState{active_.activeDocument() != nullptr, false};
      },
      [](std::uint16_t) { return true; });
  table.add(cmd::kShowAlerts, run, [](std::uint16_t) { return CommandItemState{}; });
  // Available only while something is unread. The count comes from the history when there is one,
  // otherwise from the engine's recent events.
  table.add(cmd::kMarkAlertsRead, run, [this](std::uint16_t) {
    return CommandItemState{unreadAlertCount() > 0, false};
  });
  registerDefinitionCommands(table);
}

// One method serves both directions; the id only decides the flag passed to stepAlertInFile.
// Unknown ids are ignored.
void AlertsComponent::dispatchAlertCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kNextAlert:
    case cmd::kPreviousAlert:
      return stepAlertInFile(id == cmd::kNextAlert);
    case cmd::kMarkAlertsRead:
      return markAlertsRead();
    case cmd::kShowAlerts:
      return peers_->views.showAlertsView();
    default:
      return;
  }
}

// Opens the definition store in `folder` and, outside linked windows, fills the list of running
// alerts. A linked window also gets a store but leaves the list unfilled.
void AlertsComponent::loadAlertStore(const std::u16string& folder) {
  alertStore_ = std::make_unique<AlertDefinitionStore>(folder);
  alertStore_->load();
  // Alert rules run once per data folder, in the main window: a linked window evaluates none.
  if (role_ != WindowRole::Linked) {
    // Migration comes before the list is read, so the rules just moved run in this session too.
    migrateSettingsAlertRules();
    alertDefinitions_ = alertStore_->definitions();
  }
}

// The alert rules an earlier version kept in the settings become alert definitions, once per data folder.
void AlertsComponent::migrateSettingsAlertRules() {
  Settings& settings = settings_.settings();
  // The flag makes this a one-time step: once it is set, later starts leave the old rules alone.
  if (alertStore_ == nullptr || settings.alerts.definitionsMigrated) return;
  const std::size_t moved = alertStore_->migrateRules(settings.alertRules);
  // Set even when there was nothing to move, so the migration is not tried again at the next
  // start. The save is scheduled before the early return for the same reason.
  settings.alerts.definitionsMigrated = true;
  settings_.scheduleSettingsSave();
  if (moved == 0) return;
  appLog(LogCategory::Alerts,
         format(u"{} alert rule{} moved to alert definitions", moved, moved == 1 ? u"" : u"s"),
         alertStore_->folder());
}

// The store is loaded first because the engine is given alertDefinitions_ when the services start.
// In safe mode there is no store, and the engine starts with whatever the list holds.
void AlertsComponent::servicesStarted() {
  if (!start_.global.safeMode) loadAlertStore(start_.paths.dataFolder + u"/Alerts");
  if (role_ != WindowRole::Linked) startAlertServices();
}

// Builds the running side of alerts: tray, notifications, actions, engine, then history and
// incidents. Parts that already exist are kept, so a repeated call renews the definitions without
// creating a second engine or doubling the actions.
void AlertsComponent::startAlertServices() {
  if (!alertNotifier_)
    alertNotifier_ = std::make_unique<TrayNotifier>(&host_.window(), [this](std::uint64_t sequence) {
      // A click on a message shows the incident of the event notified; without one it opens the newest
      // alert event the history keeps, else the one notified.
      if (peers_->incidents.showNotifiedIncident(sequence)) return;
      if (const std::vector<AlertRow> rows =
              alertHistory_ ? peers_->views.alertRows() : std::vector<AlertRow>{};
          !rows.empty()) {
        // Bring the window forward before moving to the record, so that the user sees where the
        // click led.
        host_.bringToFront();
        return peers_->views.goToAlertRecord(rows.front());
      }
      // The event may have dropped out of the engine's limited memory since the message appeared.
      // The window is then still brought to the front, just without a jump.
      const AlertEvent* event = nullptr;
      if (alertEngine_)
        for (const AlertEvent& recent : alertEngine_->recentEvents())
          if (recent.sequence == sequence) event = &recent;
      if (event != nullptr)
        showAlertEventRecord(*event);
      else
        host_.bringToFront();
    });
  wireTrayMenu();
  alertNotifier_->setAllowed(keepsTrayIcon());
  // Must exist before the actions below: the notification action is constructed with a reference
  // to this object.
  if (!trayNotifications_)
    trayNotifications_ = std::make_unique<FunctionNotifier>(
        [this](const NotificationRequest& request) { return notifyThroughTray(request); });
  // The actions are added only together with a new engine. Adding them outside this check would
  // make each alert notify twice after a second call.
  if (!alertEngine_) {
    alertActions_.push_back(std::make_unique<NotificationAction>(
        *trayNotifications_,
        [this](std::uint32_t number) {
          // Looked up when a notification is made, not now: at this point the engine does not
          // exist yet. An alert that cannot be found is treated as a warning.
          const AlertDefinition* definition = alertEngine_ ? alertEngine_->findDefinition(number) : nullptr;
          return definition != nullptr ? definition->severity : AlertSeverity::warning;
        },
        [this] { return settings_.settings().alerts.notificationText; }, [] { return preciseNow(); }));
    alertActions_.push_back(std::make_unique<FunctionAction>(
        kAlertActionTray, [this](const AlertEvent&, const AlertRule&) { host_.setAttention(true); }));
    alertActions_.push_back(std::make_unique<FunctionAction>(
        kAlertActionSound, [](const AlertEvent&, const AlertRule&) { QApplication::beep(); }));
    alertActions_.push_back(std::make_unique<FunctionAction>(
        kAlertActionForeground,
        [this](const AlertEvent& event, const AlertRule&) { showAlertEventRecord(event); }));
    // The history size is raised to at least 1, so a setting of 0 still keeps the newest event.
    alertEngine_ = std::make_unique<AlertEngine>(
        alertActions_,
        static_cast<std::size_t>(std::max<std::uint64_t>(settings_.settings().alerts.historyInMemory, 1)));
  }
  // Outside the creation check, so an engine that already existed also receives the current list.
  alertEngine_->setDefinitions(alertDefinitions_);
  refreshAlertRuleProblems();
  activations_.loadMonitoring();
  // After loadMonitoring, because disabling an alert rebuilds the running list from the
  // activations.
  disableUnapprovedAiAlerts();
  // False also when a history already exists, so the incident store is not started a second time
  // from here.
  if (!createAlertHistory()) return;
  peers_->incidents.startIncidentStore();
}

// Creates and loads the persistent history. True means a history object now exists, even if its
// file could not be read; false means one was there already or none may be kept.
bool AlertsComponent::createAlertHistory() {
  const Settings& settings = settings_.settings();
  // Forensic Mode writes nothing of its own, and safe mode runs without the user's alerts.
  if (alertHistory_ || start_.global.safeMode || !settings.alerts.history || host_.forensicMode())
    return false;
  AlertHistoryOptions options;
  options.path = start_.paths.dataFolder + u"/alerts.jsonl";
  options.maxRecords = settings.alerts.historyMaxRecords;
  options.maxAgeDays = settings.alerts.historyMaxAgeDays;
  // Runs on the history's writer: it only posts.
  options.onChange = host_.historyChangedPoster();
  alertHistory_ = std::make_unique<AlertHistory>(std::move(options));
  // A failed load keeps the object and is reported in the log, the problem list and the status
  // line. Alerts go on being recorded through it.
  if (const Status loaded = alertHistory_->load(); !loaded) {
    const std::u16string path = start_.paths.dataFolder + u"/alerts.jsonl";
    const std::u16string text = u"Alert history could not be loaded: " + errorText(loaded.error());
    appLogError(LogCategory::Alerts, text, path);
    problems_.setProblem(FrameProblem{u"alert-history", text, path, kProblemError,
                                      static_cast<std::uint8_t>(ProblemSource::Alerts),
                                      ProblemTarget{ProblemTargetKind::File, path, std::nullopt}},
                         true);
    status_.setStatus(text, true);
    // Said once: the history's own report of the same fault does not replace it.
    alertHistoryHealthShown_ = alertHistory_->healthText();
  }
  return true;
}

// Checks the running rules and brings the "rule|" problems in line: the wanted ones are collected
// first, then keys no longer wanted are cleared, then the wanted ones are set. A rule that was
// corrected or disabled thus loses its problem.
void AlertsComponent::refreshAlertRuleProblems() {
  const auto alertsCategory = static_cast<std::uint8_t>(ProblemSource::Alerts);
  // The files the window reads, in tabs and in the background.
  std::vector<const DocumentSession*> documents;
  if (Workspace* workspace = host_.workspace())
    for (const std::uint32_t id : workspace->fileDocumentIds())
      if (const DocumentSession* session = workspace->findEntryById(id)) documents.push_back(session);
  for (const DocumentSession* session : peers_->monitoring.backgroundSessions())
    if (session != nullptr) documents.push_back(session);
  std::vector<FrameProblem> wanted;
  for (const AlertDefinition& definition : alertDefinitions_) {
    if (!definition.enabled) continue;
    const AlertRule rule = alertRuleFromDefinition(definition);
    // Without a pattern there is nothing to check here, as with a definition whose rule carries no
    // text.
    if (rule.pattern.empty()) continue;
    SearchQuery query;
    query.text = rule.pattern;
    query.regex = rule.regex;
    query.matchCase = rule.matchCase;
    query.fieldCondition = rule.structured;
    // The matcher is built only to learn whether the pattern is valid, with the same options the
    // rule uses; the result is not kept.
    if (!makeTextMatcher(query)) {
      wanted.emplace_back(
          format(u"rule|{}", definition.number),
          format(u"Alert rule \"{}\" is not evaluated: its pattern is invalid", definition.name),
          std::u16string(), kProblemWarning, alertsCategory);
      // A rule with an invalid pattern gets this one problem and is not examined for the field
      // change below.
      continue;
    }
    if (!rule.structured) continue;
    const std::optional<FieldCondition> condition = parseFieldCondition(rule.pattern);
    // Only a condition on exactly this field, in any letter case, is affected. One that cannot be
    // parsed is passed over.
    if (!condition || !equalsIgnoreCase(condition->field, u"message")) continue;
    // The application log's logger name moved from 'message' into 'component'.
    if (std::none_of(documents.begin(), documents.end(), [&rule](const DocumentSession* document) {
          return appliesToApplicationLog(rule, *document);
        }))
      continue;
    // The key differs from that of an invalid pattern, so one kind of problem does not stand in
    // for the other. The warning depends on the files being read: it appears only while the rule
    // applies to one of them.
    wanted.emplace_back(
        format(u"rule|compat|{}", definition.number),
        format(u"Alert rule \"{}\" tests the field 'message' of an application log: the logger "
               u"name after the level is now the separate field 'component' - check the condition",
               definition.name),
        rule.path, kProblemWarning, alertsCategory);
  }
  for (const std::u16string& key : problemKeys_.problemKeys())
    if (key.starts_with(u"rule|") &&
        std::none_of(wanted.begin(), wanted.end(),
                     [&key](const FrameProblem& kept) { return kept.key == key; }))
      problems_.clearProblem(key);
  // The problems are moved out here, so this must stay after the loop above, which still compares
  // their keys.
  for (FrameProblem& problem : wanted) problems_.setProblem(std::move(problem), false);
  refreshAlertDefinitionProblems();
}

// Reports definitions that cannot be read or cannot run. It remembers the keys it set, clears all
// of them and sets the current ones again, so a repaired or deleted alert leaves nothing behind.
void AlertsComponent::refreshAlertDefinitionProblems() {
  for (const std::u16string& key : alertDefinitionProblems_) problems_.clearProblem(key);
  alertDefinitionProblems_.clear();
  // Comes after the clearing, so old problems go even when there is no store.
  if (!alertStore_) return;
  const auto alertsCategory = static_cast<std::uint8_t>(ProblemSource::Alerts);
  for (const AlertDefinitionEntry& entry : alertStore_->entries()) {
    FrameProblem problem;
    if (!entry.loaded) {
      // A file that could not be read has no alert number, so its path forms the key.
      problem = FrameProblem{u"alertdef|file|" + entry.path,
                             u"An alert cannot be read and is not evaluated: " + entry.problem, entry.path,
                             kProblemWarning, alertsCategory};
    } else if (entry.definition.enabled) {
      const std::vector<std::u16string> reasons =
          liveAlertProblems(entry.definition.condition, checkCapturePolicy(entry.definition.capture));
      // An enabled alert without problems gets no entry; with several, only the first reason is
      // shown.
      if (reasons.empty()) continue;
      problem =
          FrameProblem{format(u"alertdef|{}", entry.definition.number),
                       format(u"Alert \"{}\" is not evaluated: {}", entry.definition.name, reasons.front()),
                       entry.path, kProblemWarning, alertsCategory};
    } else {
      continue;
    }
    // The key is noted before the problem is moved into the list on the next line.
    alertDefinitionProblems_.push_back(problem.key);
    problems_.setProblem(std::move(problem), false);
  }
}

// Gives a single document its live alerts, as reevaluateAlerts does for all of them. With no
// alerts running it returns before touching the document or its scanner.
void AlertsComponent::applyDocumentLiveAlerts(std::uint32_t documentId) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || alertDefinitions_.empty()) return;
  DocumentSession* session = workspace->findEntryById(documentId);
  if (session == nullptr) return;
  // A document is matched by its own path, its sources' dated series and the series it follows.
  const std::optional<NamePattern> pattern = peers_->series.seriesPatternOf(documentId);
  std::shared_ptr<LiveAlertScanner> scanner =
      applyLiveAlerts(*session, alertDefinitions_, pattern ? &*pattern : nullptr);
  // No scanner means that no alert applies to this document; an earlier entry is removed so that
  // its matches are not collected any more.
  if (scanner)
    liveAlertScanners_[documentId] = std::move(scanner);
  else
    liveAlertScanners_.erase(documentId);
}

// Moves what a document's scanner has found into the engine and passes the resulting events on.
// Called on each document change and once more before scanners are replaced.
void AlertsComponent::takeAlertMatches(std::uint32_t documentId) {
  const auto found = liveAlertScanners_.find(documentId);
  if (found == liveAlertScanners_.end()) return;
  // Covers documents in tabs and in the background. When neither has the id, the document is gone
  // and its bookkeeping goes with it. The erase ends this method's use of `found`.
  DocumentSession* session = peers_->monitoring.findAnySession(documentId);
  if (session == nullptr) {
    liveAlertScanners_.erase(found);
    tooLargeShown_.erase(documentId);
    return;
  }
  // Records whose fields no condition could read are said once more each time their count grows.
  if (const std::uint64_t tooLarge = found->second->recordsTooLargeForFields();
      tooLarge > 0 && std::exchange(tooLargeShown_[documentId], tooLarge) != tooLarge)
    problems_.setProblem(
        {u"alert-large|" + session->path(),
         format(u"Live alerts on {} skipped {}", session->fileName(), tooLargeForFieldsText(tooLarge)),
         session->path(), kProblemWarning, static_cast<std::uint8_t>(ProblemSource::Alerts),
         ProblemTarget{ProblemTargetKind::File, session->path(), std::nullopt}},
        false);
  // This empties the scanner whether or not the matches are used. Those dropped by the returns
  // below are not offered again.
  std::vector<LiveAlertMatch> matches = found->second->takeMatches();
  // The note has to be written before the engine takes the matches, because the events are made
  // from them.
  for (LiveAlertMatch& match : matches)
    if (match.untested) describeUntested(*session, match);
  if (matches.empty() || !alertEngine_) return;
  // Until the hand-over closes it, a background document may still read a file a tab opened since: the
  // tab reports those lines, so the same line never fires twice.
  if (Workspace* workspace = host_.workspace();
      BackgroundDocuments::isBackgroundId(documentId) && workspace) {
    // Compared by path, since a tab and a background document of the same file have different ids.
    for (const std::uint32_t tab : workspace->fileDocumentIds()) {
      const DocumentSession* shown = workspace->findEntryById(tab);
      if (shown != nullptr && shown->path() == session->path()) return;
    }
  }
  // Whether the user is looking is passed along with the time, both taken at the moment of the
  // hand-over.
  onAlertsFired(
      alertEngine_->onLiveMatches(session->fileName(), std::move(matches), preciseNow(), isUserLooking()));
}

// Replaces the excerpt of a match that was too large to test with a note on where it is and how
// big, logs that note and keeps it for untestedNote.
void AlertsComponent::describeUntested(DocumentSession& session, LiveAlertMatch& match) {
  // "1 record too large to test: line 20,001, 5.0 MiB": where the first such record of the slice begins.
  const std::optional<std::uint64_t> line = session.lineNumberAt(match.first.offset);
  const std::uint64_t bytes = match.first.untestedBytes;
  // When the line number is not available, the byte offset locates the record instead.
  const std::u16string where = line ? format(u"line {}", formatThousands(*line))
                                    : format(u"at byte {}", formatThousands(match.first.offset));
  std::u16string text = format(u"{} too large to test: {}, {}", countText(match.count, u"record", u"records"),
                               where, formatMebibytes(bytes));
  // Without an engine or a known alert the log shows "?" as the name; the note itself does not
  // depend on it.
  const AlertDefinition* definition = alertEngine_ ? alertEngine_->findDefinition(match.alertId) : nullptr;
  logToOutput(LogCategory::Alerts,
              format(u"Alert \"{}\" on {}: {}", definition ? definition->name : std::u16string(u"?"),
                     session.fileName(), text),
              session.path());
  // Keyed by document and alert, so a newer note replaces the older one of the same pair.
  untestedNotes_[{session.id(), match.alertId}] = text;
  // The first excerpt takes a copy and the last one the string itself, so these two lines must
  // keep their order.
  match.first.excerpt = text;
  match.last.excerpt = std::move(text);
}

// Returns the latest note for this document and alert, or nullopt when none of its records was too
// large.
std::optional<std::u16string> AlertsComponent::untestedNote(std::uint32_t documentId,
                                                            std::uint32_t alertNumber) const {
  const auto found = untestedNotes_.find({documentId, alertNumber});
  if (found == untestedNotes_.end()) return std::nullopt;
  return found->second;
}

// Tells the history where rotated files went, so that older events can still be traced to them.
// Without a history nothing is kept.
void AlertsComponent::recordRotations(const std::vector<ReplacedFile>& generations) {
  if (!alertHistory_) return;
  // A file deleted and made again under its name lives on nowhere: there is nothing to find it by.
  for (const ReplacedFile& previous : generations)
    if (!previous.renamedTo.empty())
      alertHistory_->recordRotation({previous.identity, previous.path, previous.renamedTo, previous.time});
}

// Shows the record behind an event: finds or opens its document, activates the tab, selects the
// match if the file is still the same, and brings the window forward. A match of length 0 is shown
// as a range of one byte.
void AlertsComponent::showAlertEventRecord(const AlertEvent& event) {
  Workspace* workspace = host_.workspace();
  DocumentSession* session = workspace ? workspace->findEntryById(event.location.docId) : nullptr;
  // A match of a file watched without a tab opens that file in one.
  if (session == nullptr) session = peers_->monitoring.openBackgroundEventFile(event);
  // If the file cannot be opened or its tab cannot be activated, the method ends here and the
  // window is not brought forward.
  if (session == nullptr || !host_.activateDocumentTab(session->id())) return;
  // A file replaced since the match, or truncated and written again (the same file, a new generation),
  // has other bytes at its offset: the tab is shown without a selection.
  if (session->identity() == event.location.fileIdentity &&
      session->generation() == event.location.fileGeneration)
    peers_->toolViews.goToRange(event.location.offset,
                                event.location.offset + std::max<std::uint32_t>(event.location.length, 1));
  host_.bringToFront();
}

// All three must hold. The engine gets the answer with each batch of matches and with the
// summaries.
bool AlertsComponent::isUserLooking() const {
  const QWidget& window = host_.window();
  return host_.windowActive() && window.isVisible() && !window.isMinimized();
}

// Common path for new events, from live matches and from summaries alike. It records them, groups
// them into incidents, then updates views, status and tray, and plans the next summary. An empty
// list changes nothing.
void AlertsComponent::onAlertsFired(std::vector<AlertEvent> events) {
  if (events.empty()) return;
  std::vector<std::uint64_t> historyRecords;
  historyRecords.reserve(events.size());
  // Recorded first because the incidents refer to history records. The two lists run in parallel,
  // one id per event, with 0 where there is no history.
  for (const AlertEvent& event : events) historyRecords.push_back(recordAlertEvent(event));
  peers_->incidents.recordIncidents(events, historyRecords);
  peers_->views.refreshAlertViews();
  // Only the last event of the batch reaches the status line, with a count when it stands for
  // several: " (3 matches)".
  const AlertEvent& last = events.back();
  status_.setStatus(
      format(u"Alert: {} \u2014 {}{}", last.ruleName, last.file,
             last.count > 1 ? format(u" ({} matches)", formatThousands(last.count)) : std::u16string()),
      false);
  host_.updateTrayIcon();
  strip_.updateStatusStrip();
  // The new events may have changed when the next summary is due.
  rescheduleSummaries();
}

// Writes one event to the history with all that is needed to find its line again later. Returns
// the record's id, or 0 without a history.
std::uint64_t AlertsComponent::recordAlertEvent(const AlertEvent& event) {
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
  if (const AlertRule* rule = alertEngine_ ? alertEngine_->findRule(event.rule) : nullptr)
    record.path = rule->path;
  DocumentSession* session = peers_->monitoring.findAnySession(event.location.docId);
  // A document reloaded with another file since the match no longer knows the match's line or bytes.
  const bool sameFile = session != nullptr && session->generation() == event.location.fileGeneration;
  // The document's own path replaces the rule's, which is only a fallback for a document that is
  // no longer there.
  if (session != nullptr) {
    record.path = session->path();
    record.encoding = encodingDisplayName(session->encoding());
    FileFingerprint around;
    if (sameFile) {
      // The line number is asked for only when the document still holds the matched generation; in
      // a newer one the same offset is another line.
      record.line = session->lineNumberAt(event.location.offset);
      around = fileFingerprint(*session, event.location.offset, event.location.length);
    } else if (const std::optional<HeldGeneration> held =
                   session->heldGeneration(event.location.fileGeneration)) {
      // A match read from the file a rotation left: its bytes are fingerprinted there, so that the event
      // still finds that file once it is compressed.
      around = heldFingerprint(*held, event.location.offset, event.location.length);
    }
    // When neither the current nor a held generation supplied the bytes, these stay at their
    // defaults.
    record.fingerprint = around.fingerprint;
    record.fpBefore = around.fpBefore;
    record.fpMatch = around.fpMatch;
    record.fpAfter = around.fpAfter;
  }
  // Read for each event, so a changed setting applies from the next alert on.
  const std::uint8_t preview = settings_.settings().alerts.historyPreview;
  if (event.location.untested || preview == kPreviewFull) {
    // An untested record's note names the record and holds none of its text: it is kept whole.
    record.preview = event.location.text;
  } else if (preview == kPreviewMatch && sameFile) {
    // Reads the matched bytes from the document, which is why this branch requires the same
    // generation. In other cases the preview stays empty.
    const std::uint64_t offset = event.location.offset;
    // The length is capped so that the end cannot wrap around. Offset 1,000 with length 20 gives
    // 1,000 to 1,020.
    ByteSpan match{offset, offset + std::min<std::uint64_t>(event.location.length, UINT64_MAX - offset)};
    if (const Result<std::u16string> text =
            rangeText(session->scanner(), match, kMatchPreviewChars, false, false, false))
      record.preview = *text;
  }
  return alertHistory_->recordAlert(std::move(record));
}

// Counts the alerts running in this window, not those in the store.
std::uint64_t AlertsComponent::enabledAlertCount() const {
  return static_cast<std::uint64_t>(std::count_if(alertDefinitions_.begin(), alertDefinitions_.end(),
                                                  [](const AlertDefinition& rule) { return rule.enabled; }));
}

// The history has precedence because it also counts events from earlier sessions. Without it, the
// engine's recent events are counted, and without an engine the answer is 0.
std::uint64_t AlertsComponent::unreadAlertCount() const {
  if (alertHistory_) return alertHistory_->unreadCount();
  if (!alertEngine_) return 0;
  const auto& recent = alertEngine_->recentEvents();
  return static_cast<std::uint64_t>(
      std::count_if(recent.begin(), recent.end(), [](const AlertEvent& event) { return event.unread; }));
}

// Null before the engine exists, so callers must check the result.
const AlertDefinition* AlertsComponent::findAlertDefinition(std::uint32_t rule) const {
  return alertEngine_ ? alertEngine_->findDefinition(rule) : nullptr;
}

// Changes the record only. Views, tray icon and status strip are left for the caller to refresh.
void AlertsComponent::markAlertRecordRead(std::uint64_t record) {
  if (alertHistory_) alertHistory_->markRead(record);
}

// History and engine each keep their own unread marks, so both are cleared before the views, the
// icon and the strip read the counts again.
void AlertsComponent::markAlertsRead() {
  if (alertHistory_) alertHistory_->markAllRead();
  if (alertEngine_) alertEngine_->markAllRead();
  // Every incident up to now has been seen with its alerts.
  peers_->incidents.acknowledgeAllIncidents();
  host_.setAttention(false);
  peers_->views.refreshAlertViews();
  host_.updateTrayIcon();
  strip_.updateStatusStrip();
}

// Moves to the nearest alert after or before the caret. It collects the file's alerts, drops those
// whose lines are gone, sorts the rest by offset, picks one and selects it.
void AlertsComponent::stepAlertInFile(bool next) {
  const ViewState* view = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (view == nullptr || session == nullptr) return;
  std::vector<FileAlertOccurrence> occurrences;
  // The history is searched by file identity, so alerts of earlier sessions are found too. A file
  // without an identity, or a window without a history, uses the engine's recent events.
  if (alertHistory_ && session->identity() != FileIdentity{}) {
    for (const AlertHistoryEntry& entry : alertHistory_->entriesForFile(session->identity())) {
      // A file truncated and written again keeps its identity: an alert whose bytes it no longer holds
      // went with the old lines.
      if (const std::optional<AlertHistoryRecord> record = alertHistory_->readRecordAt(entry.id);
          record &&
          !holdsFingerprint(*session, entry.offset,
                            {record->fingerprint, record->fpBefore, record->fpMatch, record->fpAfter}))
        continue;
      // An entry whose record could not be read is kept; only one whose fingerprint no longer fits
      // is left out.
      occurrences.push_back({entry.offset, entry.length, entry.id});
    }
  } else if (alertEngine_) {
    // Only events of the same document and generation count, since offsets of an earlier
    // generation point at other bytes. Id 0 marks them as having no history record.
    for (const AlertEvent& event : alertEngine_->recentEvents())
      if (event.location.docId == session->id() && event.location.fileGeneration == session->generation())
        occurrences.push_back({event.location.offset, event.location.length, 0});
  }
  // Choosing the next or previous one below relies on this order. The sort is stable, so alerts at
  // the same offset keep the order in which they were collected.
  std::stable_sort(
      occurrences.begin(), occurrences.end(),
      [](const FileAlertOccurrence& a, const FileAlertOccurrence& b) { return a.start < b.start; });
  // Alerts past the end of a file that has been truncated since are gone with their lines.
  const std::uint64_t end = session->size();
  std::erase_if(occurrences,
                [end](const FileAlertOccurrence& occurrence) { return occurrence.start >= end; });

  const TabView& tail = host_.tailStateOf(view->viewId);
  // The start of the selection is the reference point. An alert just selected starts there, and
  // the strict comparisons below then move past it.
  const std::uint64_t caret = std::min(tail.caret, tail.anchor);
  std::optional<std::size_t> chosen;
  // Next stops at the first alert after the caret; previous keeps overwriting its choice and so
  // ends with the last one before it. With alerts at 100, 200 and 300 and the caret at 200, next
  // gives 300 and previous gives 100.
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    if (next && occurrences[i].start > caret) {
      chosen = i;
      break;
    }
    if (!next && occurrences[i].start < caret) chosen = i;
  }
  if (!chosen) {
    // An empty list is told apart from having no alert in the chosen direction.
    status_.setStatus(occurrences.empty() ? u"No alerts in this file."
                      : next              ? u"No next alert in this file (the last one is before the caret)."
                                          : u"No previous alert in this file.",
                      false);
    return;
  }
  const FileAlertOccurrence& found = occurrences[*chosen];
  // A zero-length alert still gets one byte, so the range is not empty.
  peers_->toolViews.goToRange(found.start, found.start + std::max<std::uint32_t>(found.length, 1));
  // Only an alert from the history has a record to mark; stepping to one from the engine leaves
  // its unread flag alone.
  if (found.historyId != 0 && alertHistory_) {
    alertHistory_->markRead(found.historyId);
    peers_->views.refreshAlertViews();
    host_.updateTrayIcon();
  }
  // Counted in file order from 1: the second of three reads "Alert 2 of 3 in this file".
  status_.setStatus(format(u"Alert {} of {} in this file", *chosen + 1, occurrences.size()), false);
  strip_.updateStatusStrip();
}

// Sends the summaries that are due and sets the timer for the next one.
void AlertsComponent::onSummaryTimer() {
  summaryTimer_.stop();
  if (alertEngine_) onAlertsFired(alertEngine_->dueSummaries(preciseNow(), isUserLooking()));
  // Needed although onAlertsFired also reschedules: it returns early when no summary was due, for
  // instance after a wait cut short at the one-day limit, and the timer would then stay stopped.
  rescheduleSummaries();
}

// Stops the timer so that no summary is produced while the window closes.
void AlertsComponent::shutdown() {
  summaryTimer_.stop();
}

// Replaces any planned wait with one for the next summary due. The timer is stopped first, so
// nothing stays armed when no summary is pending.
void AlertsComponent::rescheduleSummaries() {
  summaryTimer_.stop();
  if (!alertEngine_) return;
  const std::optional<std::int64_t> due = alertEngine_->nextSummaryDue();
  if (!due) return;
  const std::int64_t now = preciseNow();
  // The division turns the difference into milliseconds, and the added 1 makes up for the cut
  // fraction so the timer does not fire early: 25,000 units ahead give 2 + 1 = 3 ms. A time
  // already reached gives 1 ms, so the work still runs from the timer.
  const std::int64_t delay = *due <= now ? 1 : std::min((*due - now) / 10'000 + 1, kMaxSummaryDelayMs);
  summaryTimer_.start(delay);
}

// Connects the component to the frame: each document change collects its matches, and returning to
// the window clears the engine's unread marks.
void AlertsComponent::subscribe(FrameEvents& events) {
  events.documentChanged.subscribe(
      [this](const DocumentSession& session, bool) { takeAlertMatches(session.id()); });
  // The user looks at the window again: the alert events that fired meanwhile are no longer new, so
  // their tabs, the icon and the status strip stop saying so.
  events.windowActivated.subscribe([this] {
    // Only the engine's marks are cleared here. The history keeps its own unread state until
    // markAlertsRead or stepping to an alert changes it.
    if (!alertEngine_) return;
    const auto& recent = alertEngine_->recentEvents();
    // With nothing unread there is nothing to redraw, so an ordinary return to the window costs
    // only this check.
    if (std::none_of(recent.begin(), recent.end(), [](const AlertEvent& event) { return event.unread; }))
      return;
    alertEngine_->markAllRead();
    host_.setAttention(false);
    host_.updateTrayIcon();
    strip_.updateStatusStrip();
    host_.redrawTabStrips();
    // Without a history the engine's marks are all there is to show, so the views must be
    // refreshed. With one, its unread state has not changed.
    if (!alertHistory_) peers_->views.refreshAlertViews();
  });
}

// Offers this one object under each interface that other components use, so they depend on those
// interfaces and not on this class.
void AlertsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IAlertCounts>(*this);
  peers.offer<IJobAlerts>(*this);
  peers.offer<IAlertRecords>(*this);
  peers.offer<IAlertServices>(*this);
  peers.offer<IFieldAlerts>(*this);
  peers.offer<ILiveAlerts>(*this);
  peers.offer<ISeriesAlerts>(*this);
  peers.offer<IStudioAlerts>(*this);
  peers.offer<IWatchedAlerts>(*this);
}

// Collects the other components' interfaces, the counterpart of offerPeers. Methods and callbacks
// reach them through peers_, so this has to happen before services start or commands run.
void AlertsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.incidents = peers.take<IAlertIncidents>(),
               .views = peers.take<IAlertEventViews>(),
               .monitoring = peers.take<IAlertMonitoring>(),
               .series = peers.take<IFollowedSeries>(),
               .toolViews = peers.take<IToolViews>(),
               .finds = peers.take<IFindQueries>(),
               .manageAlerts = peers.take<IManageAlertsWindow>(),
               .counters = peers.take<IAlertCounterPicker>(),
               .metricSets = peers.take<IEvidenceMetricSets>(),
               .recent = peers.take<IRecentEntries>(),
               .editorTargets = peers.take<IAlertEditorTargets>()});
}

}  // namespace qv::app
