// The user's alert definitions: adding an alert for the log in front, editing, enabling and deleting
// them, what Manage Alerts shows of each, the AI-made alerts whose roots are no longer approved, and
// rebuilding the running alerts after every change that reached the store.

#include <QWidget>

#include <algorithm>
#include <map>

#include "alerts/checks/LegacyAlertRule.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/engine/AlertEngine.h"
#include "alerts/engine/AlertRuleFromDefinition.h"
#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/live/DocumentLiveAlerts.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerteditor/AlertEditorContext.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alerts/IAlertsHost.h"
#include "app/alertsview/IAlertEventViews.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/conditionalmonitoring/IAlertEditorTargets.h"
#include "app/findbar/IFindQueries.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/managealerts/IAlertCounterPicker.h"
#include "app/managealerts/IEvidenceMetricSets.h"
#include "app/monitoring/IAlertMonitoring.h"
#include "app/recent/IRecentEntries.h"
#include "app/series/IFollowedSeries.h"
#include "app/views/copy/RangeText.h"
#include "app/views/state/TabView.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/settings/RecentLists.h"
#include "core/text/display/DisplayText.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "ipc/pipe/PipeClient.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DefinitionDescription.h"
#include "search/livealerts/LiveAlertScanner.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Counted in bytes of the file, not in characters. A longer selection is not offered as alert
// text.
constexpr std::uint64_t kMaxAlertSelectionBytes = 512;
constexpr std::uint32_t kMainWindowOpenTimeoutMs = 2'000;
constexpr int kIdOpenInMain = 1001;
// Shares its value with the button above; each id is compared only with the result of its own
// dialog.
constexpr int kIdDelete = 1001;

// One metric source is enough. Callers use this to decide whether a file name says anything about
// the alert.
bool watchesMetric(const AlertDefinition& definition) {
  return std::any_of(definition.condition.sources.begin(), definition.condition.sources.end(),
                     [](const SearchSource& source) { return source.kind == SourceKind::metric; });
}

}  // namespace

void AlertsComponent::registerDefinitionCommands(CommandTable& table) {
  const auto run = [this](std::uint16_t id) { dispatchAlertDefinitionCommand(id); };
  // Add Alert needs a file in front; Manage Alerts needs the store, which a linked window's main one keeps.
  table.add(cmd::kAddAlert, run, [this](std::uint16_t) {
    return CommandItemState{active_.activeDocument() != nullptr, false};
  });
  table.add(
      cmd::kManageAlerts, run,
      [this](std::uint16_t) {
        return CommandItemState{alertStore_ != nullptr || role_ == WindowRole::Linked, false};
      },
      [](std::uint16_t) { return true; });
}

// Passing null to showAddAlert makes it derive the search text from the view in front. Ids not
// listed here are ignored.
void AlertsComponent::dispatchAlertDefinitionCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kAddAlert:
      return showAddAlert(nullptr);
    case cmd::kManageAlerts:
      return peers_->manageAlerts.showManageAlerts(nullptr, {}, {});
    default:
      return;
  }
}

// Lets callers without a dialog of their own pass null; their messages then belong to the main
// window.
QWidget* AlertsComponent::ownerOr(QWidget* owner) {
  return owner != nullptr ? owner : &host_.window();
}

// With an empty id no alert is left out, so every stored alert is offered as an activation target.
AlertEditorContext AlertsComponent::manageEditorContext() {
  return alertEditorContext({}, {});
}

// Gathers what the editor can offer: other alerts and monitoring targets to depend on, a counter
// picker, and the Metric Sets. `alertId` is the alert being edited, empty for a new one.
AlertEditorContext AlertsComponent::alertEditorContext(std::u16string_view fileName,
                                                       std::u16string_view alertId) {
  AlertEditorContext context;
  context.fileName = std::u16string(fileName);
  // The edited alert is left out of its own targets, so it cannot be chosen to depend on itself.
  // Without a store only the monitoring targets below are offered.
  if (alertStore_)
    for (const AlertDefinition& definition : alertStore_->definitions())
      if (definition.id != alertId)
        context.targets.push_back({ActivationTarget::alert, definition.id, definition.name});
  peers_->editorTargets.addMonitoringTargets(context);
  // The picker is set only when the workspace has a metric provider; otherwise chooseCounter stays
  // empty.
  if (const Workspace* workspace = host_.workspace(); workspace != nullptr && workspace->metricProvider())
    context.chooseCounter = [this](QWidget* owner) { return peers_->counters.pickCounterForAlert(owner); };
  for (const MetricSet& set : peers_->metricSets.evidenceMetricSets())
    context.metricSets.push_back({set.id, set.name});
  return context;
}

// Common end of an edit. Running alerts are rebuilt only when the store took the change; after a
// refusal they go on as they were and the user sees the reason.
bool AlertsComponent::finishAlertSave(QWidget* owner, bool saved, const std::u16string& message) {
  if (saved) {
    reevaluateAlerts();
    // reevaluateAlerts returns at once in a linked window, so the strip is updated here as well.
    strip_.updateStatusStrip();
    return true;
  }
  ui::showOkMessage(ownerOr(owner), u"Alert", u"The alert could not be saved", message, 3);
  return false;
}

// Three outcomes: nullopt when there is no store or the editor was cancelled, a refusal when the
// store rejected the change, and a value when it was saved. `definition` is changed in place, so
// after a refusal it still holds the user's edits.
std::optional<Checked<void>> AlertsComponent::runAlertEdit(QWidget* owner, AlertDefinition& definition) {
  if (!alertStore_) return std::nullopt;
  std::u16string fileName;
  // The file name only gives the editor its context. A metric alert gets none, and neither does a
  // rule without a path.
  if (!watchesMetric(definition)) {
    const AlertRule rule = alertRuleFromDefinition(definition);
    if (!rule.path.empty()) fileName = std::u16string(fileNameOfPath(rule.path));
  }
  const AlertEditorContext context = alertEditorContext(fileName, definition.id);
  if (!runAlertEditor(ownerOr(owner), definition, context)) return std::nullopt;
  // An alert the user edited is the user's, no longer an AI client's.
  definition.provenance.author.clear();
  // disableUnapprovedAiAlerts skips alerts without an "ai" author or without roots, so clearing
  // both keeps it from switching this one off later.
  definition.provenance.roots.clear();
  if (auto updated = alertStore_->update(definition); !updated) return updated.refusal();
  return Checked<void>();
}

// Works on its own copy of the definition. False means cancelled, no store, or refused; only a
// refusal shows a message, because finishAlertSave is not reached in the other cases.
bool AlertsComponent::editAlert(QWidget* owner, AlertDefinition definition) {
  const std::optional<Checked<void>> saved = runAlertEdit(owner, definition);
  return saved && finishAlertSave(owner, saved->hasValue(), *saved ? std::u16string() : saved->problem());
}

// Returns true only once the store holds the new state and the running alerts were rebuilt. A
// failure goes to the status line and leaves the running alerts untouched.
bool AlertsComponent::setAlertEnabled(const std::u16string& id, bool enabled) {
  if (!alertStore_) return false;
  std::u16string message;
  bool done = false;
  // An id the store does not know skips the ownership branch and goes to setEnabled, whose answer
  // is then reported.
  const std::optional<AlertDefinition> found = alertStore_->find(id);
  if (enabled && found && found->provenance.author == u"ai" && !found->provenance.roots.empty()) {
    // Enabling an AI client's investigation alert makes it the user's own.
    AlertDefinition own = *found;
    // The new state and the cleared provenance go to the store in one update, so the alert is not
    // stored enabled while still tied to its roots.
    own.enabled = true;
    own.provenance.author.clear();
    own.provenance.roots.clear();
    auto updated = alertStore_->update(std::move(own));
    done = updated.hasValue();
    if (!done) message = updated.problem();
  } else {
    auto changed = alertStore_->setEnabled(id, enabled);
    done = changed.hasValue();
    if (!done) message = changed.problem();
  }
  if (!done) {
    status_.setStatus(u"The alert could not be changed: " + message, true);
    return false;
  }
  reevaluateAlerts();
  return true;
}

// Returns true only when the alert was removed. A cancelled prompt returns false without a
// message; a failed removal is explained in the status line.
bool AlertsComponent::deleteAlert(QWidget* owner, const std::u16string& id) {
  if (!alertStore_) return false;
  const std::optional<AlertDefinition> found = alertStore_->find(id);
  ui::MessageDlgOptions options;
  options.title = u"Delete Alert";
  // When the alert cannot be found, its id stands in for the name so that the prompt still says
  // what it is about.
  options.heading = format(u"Delete the alert \"{}\"?", found ? found->name : id);
  options.text = u"It stops watching. Its incidents and the alert history stay.";
  options.icon = 2;
  options.buttons = {{kIdDelete, u"&Delete"}};
  // Cancel is the default button, so a stray Enter keeps the alert.
  options.defaultButton = ui::kIdCancel;
  if (ui::showMessageDlg(ownerOr(owner), options).button != kIdDelete) return false;
  // The store counts a file already gone as deleted; an alert that is no longer listed is reported.
  const Checked<void> removed = found ? alertStore_->remove(id) : Refusal{u"The alert no longer exists"};
  if (!removed) {
    status_.setStatus(u"The alert could not be deleted: " + removed.problem(), true);
    return false;
  }
  reevaluateAlerts();
  strip_.updateStatusStrip();
  return true;
}

// Rebuilds everything derived from the definitions, in a fixed order: pending matches are handed
// over, the list is renewed, the engine and then the open documents get it, and problems,
// background sources, metric alerts and views follow. Call it after each change to the
// definitions.
void AlertsComponent::reevaluateAlerts() {
  // The main window evaluates the rules; it learns of their changes itself.
  if (role_ == WindowRole::Linked) return;
  // Matches the old scanners found but the engine has not taken yet would go with them.
  for (const auto& held : std::map(liveAlertScanners_)) takeAlertMatches(held.first);
  // Without a store the current list is kept: in safe mode it is the only place where this
  // session's alerts exist.
  if (alertStore_) alertDefinitions_ = activations_.runningAlertDefinitions();
  if (alertEngine_) alertEngine_->setDefinitions(alertDefinitions_);
  if (Workspace* workspace = host_.workspace()) {
    for (const std::uint32_t documentId : workspace->fileDocumentIds()) {
      DocumentSession* session = workspace->findEntryById(documentId);
      // An id whose session cannot be found is passed over, and its scanner entry is left as it
      // is.
      if (session == nullptr) continue;
      // A document is matched by its own path, its sources' dated series and the series it follows.
      const std::optional<NamePattern> pattern = peers_->series.seriesPatternOf(documentId);
      if (std::shared_ptr<LiveAlertScanner> scanner =
              applyLiveAlerts(*session, alertDefinitions_, pattern ? &*pattern : nullptr))
        liveAlertScanners_[documentId] = std::move(scanner);
      else
        liveAlertScanners_.erase(documentId);
    }
  }
  // Runs after the list was renewed, since it checks alertDefinitions_ and not the store.
  refreshAlertRuleProblems();
  // Files an alert names are watched without a tab, and counter conditions follow the new list.
  host_.openMonitoredSources();
  peers_->monitoring.startMetricAlerts();
  host_.updateTrayIcon();
  strip_.updateStatusStrip();
  peers_->views.refreshAlertViews();
}

// Picks the search text for a new alert, best source first: a short selection on one line, then
// the query open in the find bar, then the view's last query. Without a view or document the
// result is empty.
FindSettings AlertsComponent::newAlertText() {
  const ViewState* view = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (view == nullptr || session == nullptr) return {};
  const TabView& tail = host_.tailStateOf(view->viewId);
  // The caret may stand on either side of the anchor, so the two are put in order first. Both
  // names refer to the fields of `tail` and are not copies.
  const auto [low, high] = std::minmax(tail.caret, tail.anchor);
  // An empty selection or one over the limit falls through to the queries. From 1,200 to 1,712 is
  // exactly 512 bytes and is used; one byte more is not.
  if (high > low && high - low <= kMaxAlertSelectionBytes) {
    ByteSpan span{low, high};
    const Result<std::u16string> text =
        rangeText(session->scanner(), span, kMaxAlertSelectionBytes, false, false, false);
    // A selection that spans lines is not used, nor one that could not be read or is empty; the
    // queries below take over.
    if (text && !text->empty() && text->find_first_of(u"\r\n") == std::u16string::npos) {
      // Only the text is set. The other find options keep their defaults, so the selection does
      // not inherit regex or case settings from an earlier search.
      FindSettings selection;
      selection.text = *text;
      return selection;
    }
  }
  if (std::optional<FindSettings> open = peers_->finds.openQueryOf(view->viewId)) return *std::move(open);
  return view->findQuery;
}

// Adds an alert for the file in front. `text` is the search to start from; null means newAlertText
// chooses it. Nothing happens without a document.
void AlertsComponent::showAddAlert(const FindSettings* text) {
  DocumentSession* session = active_.activeDocument();
  if (session == nullptr) return;
  // A linked window evaluates no alerts, so it offers to open the file in the main window instead
  // and returns without showing the editor.
  if (role_ == WindowRole::Linked) {
    ui::MessageDlgOptions options;
    options.title = u"Add Alert";
    options.heading = u"Alert rules run in the main Varnek window";
    options.text =
        u"Alerts watch the files the main window has open and the files under background monitoring. Open " +
        session->fileName() + u" there to add the alert.";
    options.buttons = {{kIdOpenInMain, u"&Open in the Main Window"}};
    options.defaultButton = kIdOpenInMain;
    if (ui::showMessageDlg(&host_.window(), options).button != kIdOpenInMain) return;
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths = {session->path()};
    if (const ViewState* view = active_.activeView()) {
      const TabView& tail = host_.tailStateOf(view->viewId);
      // With a selection, the main window is sent to its start: caret 900 and anchor 850 give
      // offset 850. With a bare caret no offset is sent.
      if (tail.caret != tail.anchor) open.offset = std::min(tail.caret, tail.anchor);
    }
    if (const Result<std::uint32_t> sent =
            sendIpcCommand(host_.mainPipeName(), open, kMainWindowOpenTimeoutMs);
        !sent)
      status_.setStatus(u"The main Varnek window did not answer: " + errorText(sent.error()), true);
    return;
  }
  const FindSettings searchText = text != nullptr ? *text : newAlertText();
  (void)addAlertForFile(&host_.window(), session->path(), session->fileName(), searchText);
}

// Shows the editor with a definition prefilled from the search and starts the alert once accepted.
// Returns the new alert's id, or nullopt when the editor was cancelled or the store refused the
// save.
std::optional<std::u16string> AlertsComponent::addAlertForFile(QWidget* owner, const std::u16string& path,
                                                               const std::u16string& fileName,
                                                               const FindSettings& text) {
  AlertRule rule;
  rule.path = path;
  rule.pattern = text.text;
  rule.regex = text.regex;
  rule.matchCase = text.matchCase;
  rule.structured = text.structured;
  // The search text also serves as the starting name.
  rule.name = text.text;
  AlertDefinition definition = alertDefinitionFromRule(rule);
  // A new alert has no identity yet. The store's save or the branch without a store below supplies
  // the id and number, so nothing carried over from the rule conversion may remain.
  definition.id.clear();
  definition.number = 0;
  if (!runAlertEditor(ownerOr(owner), definition, alertEditorContext(fileName, {}))) return std::nullopt;
  if (alertStore_) {
    Checked<AlertDefinition> saved = alertStore_->save(definition);
    if (!saved) {
      status_.setStatus(u"The alert could not be saved: " + saved.problem(), true);
      return std::nullopt;
    }
    // Continue with the definition the store returned, because the id handed back to the caller is
    // read from it.
    definition = std::move(*saved);
    reevaluateAlerts();
  } else {
    // Safe mode keeps no alert files: the alert runs for the rest of this session only.
    std::uint32_t number = 1;
    // One above the highest number in use, so numbers stay distinct within the session: running
    // alerts 3 and 7 give 8, an empty list gives 1. The engine and the problem keys identify
    // alerts by this number.
    for (const AlertDefinition& running : alertDefinitions_) number = std::max(number, running.number + 1);
    definition.number = number;
    definition.id = newAlertId();
    // Must come before reevaluateAlerts, which without a store passes this list on unchanged.
    alertDefinitions_.push_back(definition);
    reevaluateAlerts();
  }
  strip_.updateStatusStrip();
  host_.updateTrayIcon();
  appLog(LogCategory::Alerts, format(u"Alert \"{}\" added", definition.name), path);
  // A metric alert is described by its condition, because the file it was started from is not what
  // it watches.
  if (watchesMetric(definition))
    status_.setStatus(
        format(u"Alert \"{}\" is watching {}", definition.name, describeDefinition(definition.condition)),
        false);
  else
    status_.setStatus(
        format(u"Alert \"{}\" is watching {} (new lines from now on)", definition.name, fileName), false);
  return definition.id;
}

// `thisLog` adds an alert for the document in front, with its selection or query as the text.
// Otherwise the user picks a file and the search starts empty. Nullopt also covers a missing
// document and a cancelled file dialog.
std::optional<std::u16string> AlertsComponent::addAlertFromManage(QWidget* owner, bool thisLog) {
  if (thisLog) {
    DocumentSession* session = active_.activeDocument();
    if (session == nullptr) return std::nullopt;
    return addAlertForFile(owner, session->path(), session->fileName(), newAlertText());
  }
  // The dialog starts where the user last opened something.
  const std::vector<RecentItem>& folders = peers_->recent.recentFolders().items();
  const std::optional<std::u16string> chosen =
      host_.chooseFileToOpen(ownerOr(owner), folders.empty() ? std::u16string() : folders.front().path);
  if (!chosen) return std::nullopt;
  return addAlertForFile(owner, *chosen, std::u16string(fileNameOfPath(*chosen)), FindSettings{});
}

// Answers whether an alert is being evaluated, with the reason. The checks run from the most basic
// obstacle to the finest detail and the first that applies decides, so a disabled alert with a
// broken condition reads "No - disabled".
std::u16string AlertsComponent::alertEvaluationText(const AlertDefinition& definition) {
  if (!definition.enabled) return u"No - disabled";
  const std::vector<std::u16string> problems =
      liveAlertProblems(definition.condition, checkCapturePolicy(definition.capture));
  // Only the first problem is shown; the list has room for one reason.
  if (!problems.empty()) return u"No - " + problems.front();
  const bool metric = watchesMetric(definition);
  // An activation that is not `always` can hold the alert back for now. When it is active, a
  // metric alert is answered here, while a file alert goes on to the more useful text about its
  // watched file.
  if (definition.activation.base != ActivationBase::always) {
    if (!activations_.alertActiveNow(definition))
      return u"No - " + activations_.alertActivationText(definition.id);
    if (metric) return u"Yes - " + activations_.alertActivationText(definition.id);
  }
  if (metric) return u"Yes";
  // Runtime statuses are matched by number, not by id.
  for (const AlertRuntimeStatus& status : peers_->monitoring.alertRuntimeStatuses()) {
    if (status.number != definition.number) continue;
    if (status.state == AlertRuntimeState::waitingForFile) return u"Waiting - " + status.reason;
    // Only the first watched file is named. A file read without a tab gives, for example, "Yes -
    // app.log (no tab)".
    if (!status.watches.empty()) {
      const AlertWatchedFile& first = status.watches.front();
      return u"Yes - " + std::u16string(fileNameOfPath(first.path)) +
             (first.via == u"background" ? u" (no tab)" : u"");
    }
    // The alert's own status was found but names no file, so further statuses need no look and the
    // plain "Yes" applies.
    break;
  }
  return u"Yes";
}

// Switches off enabled AI-made alerts that lost the approval of at least one root, then tells the
// user. It rebuilds the running alerts through reevaluateAlerts, so activations must be loaded
// before it is called.
void AlertsComponent::disableUnapprovedAiAlerts() {
  if (!alertStore_ || start_.global.safeMode) return;
  const Settings& settings = settings_.settings();
  // A root counts as approved only when an access rule with the same id exists, is enabled and
  // does not deny.
  const auto approved = [&settings](const std::u16string& root) {
    return std::any_of(
        settings.mcp.accessRules.begin(), settings.mcp.accessRules.end(),
        [&root](const StoredAiAccessRule& rule) { return rule.id == root && rule.enabled && !rule.deny; });
  };
  // Copies of the alerts that were switched off, kept so they can be reported after the rebuild.
  std::vector<AlertDefinition> disabled;
  for (const AlertDefinition& alert : alertStore_->definitions()) {
    // Every root must be approved: with roots A and B and only A approved, the alert is disabled.
    // Alerts without roots are skipped, as there is nothing to check them against.
    if (!alert.enabled || alert.provenance.author != u"ai" || alert.provenance.roots.empty() ||
        std::all_of(alert.provenance.roots.begin(), alert.provenance.roots.end(), approved))
      continue;
    // Only alerts the store really changed are collected. A refusal is logged and the loop goes on
    // with the next alert.
    if (auto changed = alertStore_->setEnabled(alert.id, false))
      disabled.push_back(alert);
    else
      AppLog::instance().add(
          LogCategory::Alerts, LogLevel::Warn,
          format(u"The alert \"{}\" could not be disabled: {}", alert.name, changed.problem()), {});
  }
  if (disabled.empty()) return;
  // One rebuild covers all the alerts disabled above.
  reevaluateAlerts();
  for (const AlertDefinition& alert : disabled) {
    const std::u16string text = format(
        u"Alert \"{}\" (made by an AI client) was disabled: an Investigation Root it "
        u"reads is no longer approved. Edit it in Manage Alerts to keep it.",
        alert.name);
    // Each alert gets its own log entry and its own problem, keyed by its number. The status line
    // has room for one message, so it gives the name for a single alert and a count for several.
    AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn, text, {});
    // Opening it shows Manage Alerts, where the alert is edited to keep it.
    problems_.setProblem(FrameProblem{format(u"alertscope|{}", alert.number), text, std::u16string(),
                                      kProblemWarning, static_cast<std::uint8_t>(ProblemSource::Alerts),
                                      ProblemTarget{ProblemTargetKind::ManageAlerts, {}, std::nullopt}},
                         false);
  }
  status_.setStatus(disabled.size() == 1
                        ? format(u"Alert \"{}\" was disabled: its Investigation Root is no longer approved.",
                                 disabled.front().name)
                        : format(u"{} alerts made by AI clients were disabled: their Investigation Roots are "
                                 u"no longer approved.",
                                 disabled.size()),
                    true);
}

}  // namespace qv::app
