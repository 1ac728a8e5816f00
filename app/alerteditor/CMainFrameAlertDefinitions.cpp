// The user's alert definitions in the window: adding an alert for the log in front, editing, enabling
// and deleting them, Manage Alerts, and rebuilding the running alerts after every change that reached
// the store.

#include <QLineEdit>

#include <algorithm>
#include <map>

#include "alerts/activation/MonitorStore.h"
#include "alerts/activationservice/ActivationService.h"
#include "alerts/checks/LegacyAlertRule.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/engine/AlertRuleFromDefinition.h"
#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/live/DocumentLiveAlerts.h"
#include "app/alerteditor/AlertEditorContext.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/dialogs/OpenDialog.h"
#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/managealerts/ManageAlertsContext.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/views/copy/RangeText.h"
#include "app/views/state/TailViewState.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/problems/ProblemList.h"
#include "core/text/DisplayText.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "ipc/pipe/PipeClient.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DefinitionDescription.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {
namespace {

// Counted in bytes of the file, not in characters.
constexpr std::uint64_t kMaxAlertSelectionBytes = 512;
constexpr std::uint32_t kMainWindowOpenTimeoutMs = 2'000;
// Both ids may be 1001 because each is compared only with the answer of its own dialog; two
// buttons in one dialog would need different numbers.
constexpr int kIdOpenInMain = 1001;
constexpr int kIdDelete = 1001;

// One metric source among several is enough. Callers use the answer to decide whether a file name
// makes sense for the alert.
bool watchesMetric(const AlertDefinition& definition) {
  return std::any_of(definition.condition.sources.begin(), definition.condition.sources.end(),
                     [](const SearchSource& source) { return source.kind == SourceKind::metric; });
}

}  // namespace

// Gathers what the editor offers besides the definition itself. Stores that do not exist simply
// add nothing, so the dialog also opens when there is no alert store.
AlertEditorContext CMainFrame::alertEditorContext(std::u16string_view fileName, std::u16string_view alertId) {
  AlertEditorContext context;
  context.fileName = std::u16string(fileName);
  if (alertStore_)
    for (const AlertDefinition& definition : alertStore_->definitions())
      if (definition.id != alertId)
        context.targets.push_back({ActivationTarget::alert, definition.id, definition.name});
  if (conditionalMonitoring().monitorStore())
    for (const MonitorDefinition& monitor : conditionalMonitoring().monitorStore()->monitors())
      context.targets.push_back({ActivationTarget::monitor, monitor.id, monitor.name});
  context.timeZones = conditionalMonitoring().timeZoneRules();
  // Without a metric provider the function stays empty, and the dialog tests exactly that to
  // disable its Choose button.
  if (workspace_ && workspace_->metricProvider())
    context.chooseCounter = [this](QWidget* owner) { return pickCounterForAlert(owner); };
  for (const MetricSet& set : evidenceMetricSets()) context.metricSets.push_back({set.id, set.name});
  return context;
}

// The common end of an edit: on success the running alerts are rebuilt, on failure the store's
// message is shown and they stay as they were.
bool CMainFrame::finishAlertSave(QWidget* owner, bool saved, const std::u16string& message) {
  if (saved) {
    reevaluateAlerts();
    updateStatusStrip();
    return true;
  }
  ui::showOkMessage(owner != nullptr ? owner : this, u"Alert", u"The alert could not be saved", message, 3);
  return false;
}

// Three outcomes: no value when there is no store or the user cancelled, false when the store
// refused the change, true when it was saved. Callers must tell the first two apart, because only
// a refusal deserves an error message.
std::optional<bool> CMainFrame::runAlertEdit(QWidget* owner, AlertDefinition& definition,
                                             std::u16string* message) {
  if (!alertStore_) return std::nullopt;
  std::u16string fileName;
  // The path is read by way of the older rule form. A metric alert has no file, so its name stays
  // empty.
  if (!watchesMetric(definition)) {
    const AlertRule rule = alertRuleFromDefinition(definition);
    if (!rule.path.empty()) fileName = std::u16string(fileNameOfPath(rule.path));
  }
  const AlertEditorContext context = alertEditorContext(fileName, definition.id);
  if (!runAlertEditor(owner != nullptr ? owner : this, definition, context)) return std::nullopt;
  // An alert the user edited is the user's, no longer an AI client's.
  definition.provenance.author.clear();
  // Both fields are cleared before the update so that the saved alert carries neither;
  // disableUnapprovedAiAlerts then passes over it.
  definition.provenance.roots.clear();
  return static_cast<bool>(alertStore_->update(definition, message));
}

// Takes the definition by value, so the edits touch only this copy. A cancelled editor gives false
// without a message, since finishAlertSave is not reached.
bool CMainFrame::editAlert(QWidget* owner, AlertDefinition definition) {
  std::u16string message;
  const std::optional<bool> saved = runAlertEdit(owner, definition, &message);
  return saved && finishAlertSave(owner, *saved, message);
}

bool CMainFrame::setAlertEnabled(const std::u16string& id, bool enabled) {
  if (!alertStore_) return false;
  std::u16string message;
  bool done = false;
  const std::optional<AlertDefinition> found = alertStore_->find(id);
  // Only switching on changes the owner; switching off keeps author and roots. An id that is not
  // found also takes the other branch, where the store gives the answer.
  if (enabled && found && found->provenance.author == u"ai" && !found->provenance.roots.empty()) {
    // Enabling an AI client's investigation alert makes it the user's own.
    AlertDefinition own = *found;
    own.enabled = true;
    own.provenance.author.clear();
    own.provenance.roots.clear();
    // One update writes the enabled flag and the cleared provenance together. With setEnabled
    // alone the next disableUnapprovedAiAlerts could switch the alert off again.
    done = static_cast<bool>(alertStore_->update(std::move(own), &message));
  } else {
    done = static_cast<bool>(alertStore_->setEnabled(id, enabled, &message));
  }
  if (!done) {
    setStatus(u"The alert could not be changed: " + message, true);
    return false;
  }
  reevaluateAlerts();
  return true;
}

bool CMainFrame::deleteAlert(QWidget* owner, const std::u16string& id) {
  if (!alertStore_) return false;
  const std::optional<AlertDefinition> found = alertStore_->find(id);
  ui::MessageDlgOptions options;
  options.title = u"Delete Alert";
  // The id stands in for the name when the alert has vanished from the store.
  options.heading = format(u"Delete the alert \"{}\"?", found ? found->name : id);
  options.text = u"It stops watching. Its incidents and the alert history stay.";
  options.icon = 2;
  options.buttons = {{kIdDelete, u"&Delete"}};
  // Enter on the open question cancels, so deleting takes a deliberate choice.
  options.defaultButton = ui::kIdCancel;
  if (ui::showMessageDlg(owner != nullptr ? owner : this, options).button != kIdDelete) return false;
  // The store counts a file already gone as deleted; an alert that is no longer listed is reported.
  std::u16string message = u"The alert no longer exists";
  // If the alert was not found, remove is not called and the text set above is what the user
  // reads; otherwise remove may replace it.
  if (!found || !alertStore_->remove(id, &message)) {
    setStatus(u"The alert could not be deleted: " + message, true);
    return false;
  }
  reevaluateAlerts();
  updateStatusStrip();
  return true;
}

// To be called after each change of the definitions. The order matters: matches still held by the
// scanners are taken first, then the engine gets the new list, and then each open document gets a
// scanner for it. The loop over the held scanners runs on a copy of the map, so a change to the
// map during the calls does not upset it.
void CMainFrame::reevaluateAlerts() {
  // The main window evaluates the rules; it learns of their changes itself.
  if (role_ == WindowRole::Linked) return;
  // Matches the old scanners found but the engine has not taken yet would go with them.
  for (const auto& held : std::map(liveAlertScanners_)) takeLiveAlertMatches(held.first);
  // Without a store the present list is kept. addAlertForFile relies on this for alerts that live
  // only in this session.
  if (alertStore_) alertDefinitions_ = conditionalMonitoring().runningAlertDefinitions();
  if (alertEngine_) alertEngine_->setDefinitions(alertDefinitions_);
  if (workspace_) {
    for (const std::uint32_t documentId : workspace_->fileDocumentIds()) {
      DocumentSession* session = workspace_->findEntryById(documentId);
      if (session == nullptr) continue;
      // A document is matched by its own path, its sources' dated series and the series it follows.
      const std::optional<NamePattern> pattern = series_->seriesPatternOf(documentId);
      // The pattern is a local of this pass and the pointer is valid no longer than that. An empty
      // result means there is nothing to scan for, and the entry is erased so that no scanner for
      // the old definitions remains.
      if (std::shared_ptr<LiveAlertScanner> scanner =
              applyLiveAlerts(*session, alertDefinitions_, pattern ? &*pattern : nullptr))
        liveAlertScanners_[documentId] = std::move(scanner);
      else
        liveAlertScanners_.erase(documentId);
    }
  }
  refreshAlertRuleProblems();
  // Files an alert names are watched without a tab, and counter conditions follow the new list.
  monitoring().openMonitoredSources();
  monitoring().startMetricAlerts();
  updateTrayIcon();
  updateStatusStrip();
  refreshAlertViews();
}

// Picks the text for a new alert from three places in turn: a short selection on one line, the
// query in the find bar if it is open for this view, and last the view's stored query.
FindSettings CMainFrame::newAlertText() {
  const ViewState* view = activeView();
  DocumentSession* session = activeDocument();
  if (view == nullptr || session == nullptr) return {};
  const TailViewState& tail = tailStateOf(view->viewId);
  // The caret may stand before or after the anchor. Caret 500 and anchor 900 give low 500 and high
  // 900, a selection of 400 bytes, which is accepted; one of 600 bytes is passed over for the find
  // query.
  const auto [low, high] = std::minmax(tail.caret, tail.anchor);
  if (high > low && high - low <= kMaxAlertSelectionBytes) {
    ByteSpan span{low, high};
    const Result<std::u16string> text =
        rangeText(session->scanner(), span, kMaxAlertSelectionBytes, false, false, false);
    // A selection with a line break falls through to the find query, as does one that cannot be
    // read.
    if (text && !text->empty() && text->find_first_of(u"\r\n") == std::u16string::npos) {
      FindSettings selection;
      // Only the text is set, so the selection keeps the default search settings and does not take
      // over the flags of the find bar.
      selection.text = *text;
      return selection;
    }
  }
  // The bar can belong to another view, whose query would be the wrong suggestion here.
  if (searchBar_ && searchBar_->isOpen() && findBarView_ == view->viewId) return searchBar_->currentQuery();
  return view->findQuery;
}

void CMainFrame::showAddAlert(const FindSettings* text) {
  DocumentSession* session = activeDocument();
  if (session == nullptr) return;
  // A linked window adds no alert itself: it can only ask the main window over the pipe to open
  // the same file, and the user adds the alert there.
  if (role_ == WindowRole::Linked) {
    ui::MessageDlgOptions options;
    options.title = u"Add Alert";
    options.heading = u"Alert rules run in the main Varnek window";
    options.text =
        u"Alerts watch the files the main window has open and the files under background monitoring. Open " +
        session->fileName() + u" there to add the alert.";
    options.buttons = {{kIdOpenInMain, u"&Open in the Main Window"}};
    options.defaultButton = kIdOpenInMain;
    if (ui::showMessageDlg(this, options).button != kIdOpenInMain) return;
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths = {session->path()};
    if (const ViewState* view = activeView()) {
      const TailViewState& tail = tailStateOf(view->viewId);
      // Only a real selection sends a position, namely its lower end, whichever way it was made.
      if (tail.caret != tail.anchor) open.offset = std::min(tail.caret, tail.anchor);
    }
    if (const Result<std::uint32_t> sent = sendIpcCommand(mainPipeName_, open, kMainWindowOpenTimeoutMs);
        !sent)
      setStatus(u"The main Varnek window did not answer: " + errorText(sent.error()), true);
    return;
  }
  const FindSettings searchText = text != nullptr ? *text : newAlertText();
  (void)addAlertForFile(this, session->path(), session->fileName(), searchText);
}

// Builds a definition from a search, lets the user edit it and returns the new id, or no value
// when the user cancels or saving fails.
std::optional<std::u16string> CMainFrame::addAlertForFile(QWidget* owner, const std::u16string& path,
                                                          const std::u16string& fileName,
                                                          const FindSettings& text) {
  AlertRule rule;
  rule.path = path;
  rule.pattern = text.text;
  rule.regex = text.regex;
  rule.matchCase = text.matchCase;
  rule.structured = text.structured;
  // The search text doubles as the suggested name; with an empty search both start empty.
  rule.name = text.text;
  AlertDefinition definition = alertDefinitionFromRule(rule);
  // Whatever identity the conversion gave is dropped. The final one comes from the saved copy or,
  // without a store, from the branch below.
  definition.id.clear();
  definition.number = 0;
  if (!runAlertEditor(owner != nullptr ? owner : this, definition, alertEditorContext(fileName, {})))
    return std::nullopt;
  if (alertStore_) {
    std::u16string message;
    Result<AlertDefinition> saved = alertStore_->save(definition, &message);
    if (!saved) {
      setStatus(u"The alert could not be saved: " + message, true);
      return std::nullopt;
    }
    // From here on the stored copy counts, because its id is returned to the caller.
    definition = std::move(*saved);
    reevaluateAlerts();
  } else {
    // Safe mode keeps no alert files: the alert runs for the rest of this session only.
    std::uint32_t number = 1;
    // One above the highest number in use, starting at 1: with alerts 2 and 5 running it goes from
    // 1 to 3 to 6. The number must be unique, since alertEvaluationText finds an alert's status by
    // it.
    for (const AlertDefinition& running : alertDefinitions_) number = std::max(number, running.number + 1);
    definition.number = number;
    definition.id = newAlertId();
    // Must come before reevaluateAlerts, which without a store works on this list as it stands.
    alertDefinitions_.push_back(definition);
    reevaluateAlerts();
  }
  updateStatusStrip();
  updateTrayIcon();
  appLog(LogCategory::Alerts, format(u"Alert \"{}\" added", definition.name), path);
  if (watchesMetric(definition))
    setStatus(
        format(u"Alert \"{}\" is watching {}", definition.name, describeDefinition(definition.condition)),
        false);
  else
    setStatus(format(u"Alert \"{}\" is watching {} (new lines from now on)", definition.name, fileName),
              false);
  return definition.id;
}

std::optional<std::u16string> CMainFrame::addAlertFromManage(QWidget* owner, bool thisLog) {
  if (thisLog) {
    DocumentSession* session = activeDocument();
    if (session == nullptr) return std::nullopt;
    return addAlertForFile(owner, session->path(), session->fileName(), newAlertText());
  }
  // The dialog starts where the user last opened something.
  const std::vector<RecentItem>& folders = recent_.current.folders.items();
  const std::vector<std::u16string> chosen = showOpenDialog(
      owner != nullptr ? owner : this, false, folders.empty() ? std::u16string() : folders.front().path);
  // Nothing chosen ends the whole action. Otherwise only the first path is used, with empty search
  // settings, because the current selection belongs to another log.
  if (chosen.empty()) return std::nullopt;
  return addAlertForFile(owner, chosen.front(), std::u16string(fileNameOfPath(chosen.front())),
                         FindSettings{});
}

// Goes from the strongest reason to the weakest and returns the first that applies: disabled,
// problems in the definition, outside its activation, waiting for a file. What is left counts as
// evaluated.
std::u16string CMainFrame::alertEvaluationText(const AlertDefinition& definition) {
  if (!definition.enabled) return u"No - disabled";
  const std::vector<std::u16string> problems =
      liveAlertProblems(definition.condition, checkCapturePolicy(definition.capture));
  if (!problems.empty()) return u"No - " + problems.front();
  const bool metric = watchesMetric(definition);
  // An alert that is always active has no activation text worth showing. An active metric alert
  // ends here with that text, while an active text alert goes on to name its file.
  if (definition.activation.base != ActivationBase::always) {
    if (!conditionalMonitoring().alertActiveNow(definition))
      return u"No - " + conditionalMonitoring().activationText(ActivationTarget::alert, definition.id);
    if (metric)
      return u"Yes - " + conditionalMonitoring().activationText(ActivationTarget::alert, definition.id);
  }
  if (metric) return u"Yes";
  // The first status with the same number decides. If there is none, or it lists no watched file,
  // the answer is a plain "Yes".
  for (const AlertRuntimeStatus& status : monitoring().alertRuntimeStatuses()) {
    if (status.number != definition.number) continue;
    if (status.state == AlertRuntimeState::waitingForFile) return u"Waiting - " + status.reason;
    // Only the first file is named, for example "Yes - app.log (no tab)" when it is watched in the
    // background.
    if (!status.watches.empty()) {
      const AlertWatchedFile& first = status.watches.front();
      return u"Yes - " + std::u16string(fileNameOfPath(first.path)) +
             (first.via == u"background" ? u" (no tab)" : u"");
    }
    break;
  }
  return u"Yes";
}

// The result tells whether the id was one of the two commands handled here, not whether an alert
// was added.
bool CMainFrame::dispatchAlertDefinitionCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kAddAlert:
      showAddAlert(nullptr);
      return true;
    case cmd::kManageAlerts:
      showManageAlerts(nullptr, {}, {});
      return true;
    default:
      return false;
  }
}

// Switches off alerts made by an AI client once a root they read has lost its approval. It works
// in one direction only: a root approved again does not switch an alert back on. Author and roots
// are kept, so setAlertEnabled can later hand the alert to the user.
void CMainFrame::disableUnapprovedAiAlerts() {
  if (!alertStore_ || start_->global.safeMode) return;
  // A root counts as approved if some rule with its id is enabled and is not a deny rule; a
  // deleted rule therefore has the same effect as a disabled one.
  const auto approved = [this](const std::u16string& root) {
    return std::any_of(
        settings_.mcp.accessRules.begin(), settings_.mcp.accessRules.end(),
        [&root](const StoredAiAccessRule& rule) { return rule.id == root && rule.enabled && !rule.deny; });
  };
  std::vector<AlertDefinition> disabled;
  for (const AlertDefinition& alert : alertStore_->definitions()) {
    // All roots must be approved for the alert to stay on. With roots A and B, disabling the rule
    // for B is enough to switch it off.
    if (!alert.enabled || alert.provenance.author != u"ai" || alert.provenance.roots.empty() ||
        std::all_of(alert.provenance.roots.begin(), alert.provenance.roots.end(), approved))
      continue;
    std::u16string message;
    // An alert that could not be switched off is logged and kept out of the list, so the messages
    // below name only those really disabled.
    if (alertStore_->setEnabled(alert.id, false, &message))
      disabled.push_back(alert);
    else
      AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn,
                             format(u"The alert \"{}\" could not be disabled: {}", alert.name, message), {});
  }
  // Stops before the rebuild, which would be wasted work with nothing changed.
  if (disabled.empty()) return;
  reevaluateAlerts();
  // Taken once, so the problems added in this pass carry the same time.
  const std::int64_t now = preciseNow();
  for (const AlertDefinition& alert : disabled) {
    const std::u16string text = format(
        u"Alert \"{}\" (made by an AI client) was disabled: an Investigation Root it "
        u"reads is no longer approved. Edit it in Manage Alerts to keep it.",
        alert.name);
    AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn, text, {});
    Problem problem;
    // Built from the alert's number, so alert 7 gets "alertscope|7" and several alerts do not
    // share a key.
    problem.key = format(u"alertscope|{}", alert.number);
    problem.source = static_cast<std::uint8_t>(ProblemSource::Alerts);
    problem.description = text;
    problem.target.kind = ProblemTargetKind::ManageAlerts;  // where the alert is edited to keep it
    problems_.add(std::move(problem), now);
  }
  problemsChanged();
  // The status line has room for one message, so a single alert is named and several are only
  // counted; the log and the problem list hold the details.
  setStatus(disabled.size() == 1
                ? format(u"Alert \"{}\" was disabled: its Investigation Root is no longer approved.",
                         disabled.front().name)
                : format(u"{} alerts made by AI clients were disabled: their Investigation Roots are no "
                         u"longer approved.",
                         disabled.size()),
            true);
}

}  // namespace qv::app
