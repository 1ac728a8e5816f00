// What the window tells the tools of an AI client: its identity and the node's, its mode, what the user
// allows, the sources it shows, and the AI data protection its answers pass.

#include <QPointer>

#include <algorithm>

#include "ai/access/AiAccessRuleList.h"
#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiPathRequest.h"
#include "ai/protection/AiDataProtection.h"
#include "alerts/metrics/AlertEvaluator.h"
#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/aiaccess/AiAccessComponent.h"
#include "app/alerts/AlertsComponent.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/formatstudio/FormatTemplates.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/mcpcalls/McpActivationView.h"
#include "app/mcpcalls/McpCallState.h"
#include "app/mcpcalls/McpEvidenceCapture.h"
#include "app/mcprelay/McpRelay.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/searchframe/SearchesComponent.h"
#include "app/series/SeriesComponent.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/CaseText.h"
#include "core/text/Utf.h"
#include "documents/favourites/FavoriteFormats.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/history/EventHistory.h"
#include "eventlog/history/EventHistoryText.h"
#include "eventlog/session/EventLogSession.h"
#include "evidence/capture/EvidenceService.h"
#include "incidents/store/IncidentStore.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/history/JobHistoryStore.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/identity/NodeId.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

// Gathers what the tools of an AI client may see and do in this window into one environment, made
// afresh for each request for it. The node id and the compiled protection rules are tried once and
// cached in the call state, failures included; only a reload tries the rules again. Plain fields
// are a snapshot, while callbacks that need the window reach it later through a QPointer and do
// nothing or return an empty or refusing answer once it is gone. Safe mode withholds the save
// permissions, the format changes, metric monitoring and the path check.
std::u16string roleText(WindowRole role) {
  switch (role) {
    case WindowRole::Main:
      return u"primary";
    case WindowRole::Linked:
      return u"linked";
    case WindowRole::Standalone:
      break;
  }
  return u"standalone";
}

}  // namespace

void CMainFrame::ensureNodeId() {
  McpCallState& state = mcpCalls();
  if (state.nodeLoaded) return;
  // Set before the load, so a load that fails is not repeated, nor its message logged again, at
  // each later call.
  state.nodeLoaded = true;
  // The id file may be written only outside safe mode and with normal persistence; otherwise the
  // load is told not to write.
  const bool mayWrite = !start_->global.safeMode && forensicSession().mode == PersistenceMode::Normal;
  const NodeIdLoad load = loadNodeId(start_->paths.dataFolder + u"/node.id", mayWrite);
  state.node.nodeId = load.id;
  state.node.inDataFolder = load.inDataFolder;
  state.node.computerName = computerName();
  // A message from the load takes the place of the creation notice, even when an id was made.
  if (!load.message.empty()) {
    logToOutput(LogCategory::Application, load.message);
  } else if (load.madeNow) {
    appLog(LogCategory::Application,
           u"Created this Varnek node's id (node.id in the data folder): AI clients see it as every answer's "
           u"source");
  }
}

// Returns a reference into the call state, loading the id first if needed, so callers need not
// call ensureNodeId themselves.
const std::u16string& CMainFrame::nodeId() {
  ensureNodeId();
  return mcpCalls().node.nodeId;
}

mcp::SourceRecord CMainFrame::windowSource() {
  ensureNodeId();
  McpCallState& state = mcpCalls();
  const Settings::Mcp& mcp = settings_.mcp;
  // The account is looked up only if the user lets its name or domain be shown. The three flags
  // passed below then decide which parts enter the record.
  if (mcp.exposeUserName || mcp.exposeUserDomain) ensureAccountLookedUp(state.node);
  // A standalone window passes 0; main and linked windows both pass 1.
  const std::uint32_t number = role_ == WindowRole::Standalone ? 0 : 1;
  return mcp::buildSourceRecord(state.node,
                                {mcp.exposeComputerName, mcp.exposeUserName, mcp.exposeUserDomain},
                                mcp.displayName, windowId_, roleText(role_), number);
}

// Reads and compiles the rules on the first call and keeps the outcome. Null means the rules
// cannot be used, which callers must not take for an absence of rules.
std::shared_ptr<AiDataProtection> CMainFrame::aiDataProtection() {
  McpCallState& state = mcpCalls();
  // After a failed attempt this returns null again without a second read or log entry.
  if (state.protectionTried) return state.protection;
  state.protectionTried = true;
  std::u16string problem;
  const std::vector<AiProtectionRule> rules = aiAccess_->loadAiProtectionRules(&problem);
  // A problem while loading skips compilation, so a list that was read only in part is not put to
  // use.
  if (problem.empty()) {
    if (auto compiled = compileAiDataProtection(rules, &problem)) {
      state.protection = std::move(*compiled);
      state.protectionProblem.clear();
      return state.protection;
    }
    // Makes sure a null protection always comes with a reason, even when the compiler gave none.
    if (problem.empty()) problem = u"a rule could not be compiled";
  }
  // Drops rules compiled earlier, so a failed reload does not leave the previous set in force.
  state.protection.reset();
  state.protectionProblem = problem;
  logToOutput(
      LogCategory::Application,
      u"AI Data Protection rules cannot be used - AI clients get no answers until they are fixed (Tools > AI "
      u"Data Protection...): " +
          problem);
  return nullptr;
}

void CMainFrame::reloadAiDataProtection() {
  // Clearing the flag is enough to force a new attempt, which then replaces or resets the old
  // rules. It is made at once, so a broken rule is logged now and not at the client's next call.
  mcpCalls().protectionTried = false;
  (void)aiDataProtection();
}

// Takes the state of this moment and wires the callbacks. The first call in a window may also
// create node.id on disk, because windowSource loads the node id.
mcp::InvestigationEnvironment CMainFrame::mcpEnvironment() {
  mcp::InvestigationEnvironment environment = buildFactsEnvironment(start_->build);
  environment.instanceId = windowId_;
  environment.groupId = groupId_;
  environment.role = roleText(role_);
  environment.window = role_ == WindowRole::Main ? 1 : 0;
  environment.windowAvailable = true;
  environment.source = windowSource();
  environment.counterNames = settings_.metrics.counterNames;

  const ForensicSession& forensic = forensicSession();
  environment.runtimeMode = forensic.active ? u"forensic" : u"normal";
  environment.persistenceMode = std::u16string(persistenceModeName(forensic.mode));
  environment.outputRootAllowed = !forensic.outputRoot.empty();
  // Where a copy an AI client asks for may be written in a session with an output root.
  if (forensic.active && forensic.hasOutputRoot)
    environment.forensicOutputCheck = [](std::u16string_view path) { return checkForensicOutput(path); };

  const bool safe = start_->global.safeMode;
  // Safe mode overrides the user's settings: a permission that is switched on there is still false
  // here.
  environment.allowFormatSave = settings_.mcp.allowFormatSave && !safe;
  environment.allowSearchSave = settings_.mcp.allowSearchSave && !safe;
  environment.allowAlertManage = settings_.mcp.allowAlertManage && !safe;
  environment.allowEvidenceSave = settings_.mcp.allowEvidenceSave && !safe;
  environment.favoriteFormats = settings_.favoriteFormats;
  // The format tools' ways into the window: the Format Studio's templates, the favourites, and the open
  // logs that follow a saved profile.
  environment.formatTemplate = [](std::uint8_t kind, std::u16string_view id, std::u16string_view name) {
    // The kind comes in as a plain number, so it is capped before the cast: 255 gives the last
    // template and not a value outside the enum.
    return templateDefinition(
        static_cast<FormatTemplate>(std::min<std::uint8_t>(kind, kFormatTemplateCount - 1)), id, name);
  };
  if (!safe) {
    // A callback may run after the window has closed. The QPointer is then null, which each
    // callback below tests before anything else.
    QPointer<CMainFrame> frame(this);
    environment.addFavoriteFormat = [frame](std::u16string_view formatId) {
      if (!frame || !toggleFavoriteFormatId(frame->settings_.favoriteFormats, formatId)) return false;
      frame->scheduleSettingsSave();
      return true;
    };
    environment.notifyFormatSaved = [frame](std::u16string_view id, std::uint32_t version, bool replaced) {
      if (!frame) return;
      // The formats are reloaded before the notice, so the window has read them again by the time
      // the user is sent to look.
      frame->reloadCustomFormats(false);
      const std::u16string text = format(u"An AI client {} the custom format \"{}\" (version {}).",
                                         replaced ? u"updated" : u"saved", id, version);
      appLog(LogCategory::Application, text);
      frame->setStatus(text + u" Tools > Custom Format Studio shows it.", false);
    };
    environment.applyFormatToSource = [frame](std::uint32_t documentId, std::u16string_view id) {
      if (!frame || !frame->workspace_) return;
      // The document may have been closed since the client learned its id; the request is then
      // dropped without an error.
      if (DocumentSession* session = frame->workspace_->findEntryById(documentId)) {
        session->useCustomFormat(std::u16string(id));
        frame->documentFormatChanged(documentId);
      }
    };
  }
  // AI metric monitoring is the main window's; a linked window and safe mode do not offer it.
  if (!safe && role_ == WindowRole::Main) {
    QPointer<CMainFrame> frame(this);
    // The answer for a window that closed after the environment was made. It captures nothing, so
    // both callbacks can hold a copy of it.
    const auto gone = [] {
      return AiMonitoringRefusal{u"unavailable",
                                 u"Metric monitoring runs in the main Varnek window - it cannot "
                                 u"start now.",
                                 {}};
    };
    environment.startMetricMonitoring = [frame,
                                         gone](const AiMonitoringRequest& request) -> AiMonitoringOutcome {
      if (!frame) return gone();
      return frame->conditionalMonitoring().startAiMetricMonitoring(request);
    };
    environment.stopMetricMonitoring = [frame, gone](std::u16string_view id) -> AiMonitoringOutcome {
      if (!frame) return gone();
      return frame->conditionalMonitoring().stopAiMetricMonitoring(std::u16string(id),
                                                                   u"stopped by the AI client");
    };
  }
  environment.extendedAvailable = !safe;
  // A rule that could not be read leaves none in force: nothing is read from disk by rule (fail closed).
  environment.accessRules = effectiveAiAccessRules(settings_);
  if (!safe) {
    // The rule states are taken now: a path is judged where it really leads, by the rules of this call.
    environment.checkAccess = [states =
                                   aiAccessRuleState(environment.accessRules)](std::u16string_view path) {
      // A grant becomes a pass without a message. A refusal keeps its outside flag and its text,
      // so the tool can tell the client which kind it was.
      const auto decision = checkAiPathRequest(states, path);
      if (std::holds_alternative<AiPathGrant>(decision)) return mcp::AiPathCheck{true, false, {}};
      const AiPathRefusal& refusal = std::get<AiPathRefusal>(decision);
      return mcp::AiPathCheck{false, refusal.outside, refusal.message};
    };
  }
  // Path rules and event log rules are judged apart: an unreadable rule of one kind sets only that
  // kind's problem text.
  if (!settings_.mcp.unreadAccessRules.empty()) {
    environment.accessRulesProblem =
        u"An AI access rule in Varnek's settings could not be read, so none is used: nothing is read from "
        u"disk until "
        u"the user reviews the rules in Varnek (Tools > AI Access Rules...).";
  }
  if (!settings_.mcp.unreadEventLogAccessRules.empty()) {
    environment.eventLogRulesProblem =
        u"An AI access rule for the systemd journal in Varnek's settings could not be read, so no Event Log "
        u"rule is "
        u"used: AI clients read no event log by rule until the user reviews the rules in Varnek (Tools > AI "
        u"Access "
        u"Rules...).";
  }
  // This and the next two are raw pointers to what the window or its components own, so they hold
  // only while those live. Unlike the callbacks, they cannot notice that the window is gone.
  environment.executor = normalExecutor_.get();
  environment.metricSets = &metrics_->metricSets();
  environment.jobs = &jobList_;
  // Without an active history both fields keep their defaults. With one, an empty error text is
  // what counts as persisted.
  if (const JobHistoryStore* history = jobs_->jobHistory(); history != nullptr && history->isActive()) {
    environment.jobHistoryProblem = history->lastErrorText();
    environment.jobHistoryPersisted = environment.jobHistoryProblem.empty();
  }
  environment.fileHashes = fileHashes_->fileHashService();
  environment.evidenceStore = evidence_->openedEvidenceStore();
  environment.evidenceService = evidence_->evidenceService();
  environment.alertDefinitions = alerts().alertStore();
  // A store that exists but is not open is not handed over.
  if (const std::shared_ptr<IncidentStore>& store = incidents_->incidentStore(); store && store->isOpen())
    environment.incidentStore = store;
  // A copy of the statuses as they are now; the alertRuntimeStatuses callback below asks again at
  // each call.
  if (const AlertEvaluator* evaluator = monitoring().alertEvaluator())
    environment.alertLiveStatuses = evaluator->statuses();

  QPointer<CMainFrame> frame(this);
  // The same store is offered a second time for changes, so tools that only read alerts need not
  // hold the pointer that permits writing.
  if (!safe) environment.alertDefinitionsToChange = alerts().alertStore();
  environment.alertsChanged = [frame](std::u16string_view message) {
    if (!frame) return;
    appLog(LogCategory::Alerts, std::u16string(message));
    frame->setStatus(std::u16string(message) + u" Tools > Manage Alerts shows it.", false);
    // The engine, the tray, the status strip and Manage Alerts follow the store from here.
    frame->alerts().reevaluateAlerts();
  };
  if (conditionalMonitoring().activationService()) {
    environment.activationView = [frame] {
      // The service was there when the callback was offered but may have gone since, so it is
      // tested again and an empty view returned.
      if (!frame || !frame->conditionalMonitoring().activationService()) return mcp::ActivationView{};
      ConditionalMonitoringComponent& monitoring = frame->conditionalMonitoring();
      return activationViewOf(*monitoring.activationService(), monitoring.monitorStore(),
                              monitoring.aiMonitorings(), preciseNow());
    };
  }
  environment.alertRuntimeStatuses = [frame] {
    return frame ? frame->monitoring().alertRuntimeStatuses() : std::vector<AlertRuntimeStatus>{};
  };
  environment.wakePendingTools = [frame] {
    // Posted and not called directly, so the polling runs from the window's own message handling
    // and not inside the caller.
    if (frame) postFrameMessage(frame, FrameMessage::PollToolCalls);
  };

  environment.savedSearches = searches_->savedSearches();
  environment.savedSearchesChanged = [frame](std::u16string_view message) {
    if (!frame) return;
    appLog(LogCategory::Application, std::u16string(message));
    frame->setStatus(std::u16string(message), false);
    // Only a search view that is already open is refreshed; none is opened for this.
    if (CAdvancedSearchView* view = frame->searches().advancedSearchView()) view->savedSearchesChanged();
  };
  // The file opens by the road of any file the window is asked to open; the tool needs its document.
  environment.openFile = [frame](std::u16string_view path) -> std::optional<std::uint32_t> {
    if (!frame || !frame->workspace_) return std::nullopt;
    IpcCommand command;
    command.kind = IpcKind::OpenFiles;
    command.paths.emplace_back(path);
    frame->openFiles(command);
    std::vector<std::uint32_t> ids = frame->workspace_->fileDocumentIds();
    // Sorted so that the lowest id wins when several documents show the same path: with 7 and 3
    // both matching, 3 is returned. A file that was already open is found in the same way, and a
    // failed open gives no id.
    std::sort(ids.begin(), ids.end());
    for (const std::uint32_t id : ids) {
      const DocumentSession* session = frame->workspace_->findEntryById(id);
      if (session && equalsIgnoreCase(session->path(), path)) return id;
    }
    return std::nullopt;
  };

  environment.evidenceDeletionRequested = [frame](std::u16string_view packageId) {
    if (frame) frame->evidence().evidenceDeletionRequested(std::u16string(packageId));
  };
  environment.evidenceAdmitted = [frame] {
    if (frame)
      frame->evidence().evidenceChanged();  // the capture gets its entry in the job list during the call
  };
  if (evidence_->evidenceService()) {
    environment.captureEvidence = [frame](const mcp::EvidenceAsk& ask) {
      if (frame) return captureSearchEvidenceForAi(frame->evidence(), *frame, ask);
      // Reached only when the window has closed since; the client gets a reason and not a bare
      // failure.
      mcp::EvidenceStart closed;
      closed.problem = u"The Evidence Store is not available here.";
      return closed;
    };
  }

  // The event log opens by the road of an open request for it, not following new events; the tool needs
  // the document of the tab it made.
  environment.openEventLog = [frame](const EventLogSource& source, const EventHistory& history,
                                     const EventFilter& filter) -> std::optional<std::uint32_t> {
    if (!frame || !frame->workspace_) return std::nullopt;
    IpcCommand command;
    command.kind = IpcKind::OpenEventLog;
    command.eventSource = eventLogSourceUri(source);
    EventHistorySpec asked;
    asked.kind = history.kind;
    asked.count = history.count;
    // The start time is passed on as UTC ticks, so the spec has to say so for the text form to be
    // read back as the same moment.
    asked.sinceKind = static_cast<std::uint8_t>(EventSinceKind::Utc);
    asked.utcTicks = history.since;
    command.eventHistory = eventHistoryText(asked);
    // Zero levels and an empty id list mean no such filter, so those fields are left unset instead
    // of being sent as a filter that names nothing.
    if (filter.levels != 0) command.eventLevels = filter.levels;
    command.eventProviders = filter.providers;
    if (!filter.eventIds.empty()) command.eventIds = filter.eventIds;
    command.flags |= IpcFlag::NoMonitor;
    // The ids from before the open tell the new tab from one already showing the same log. With 4
    // and 6 before and 4, 6 and 9 after, only 9 can be returned, and only if its source matches.
    // If no new tab appears, the result is none.
    const std::vector<std::uint32_t> before = frame->workspace_->eventDocumentIds();
    frame->openEventLog(command);
    for (const std::uint32_t id : frame->workspace_->eventDocumentIds()) {
      const EventLogSession* session = frame->workspace_->findEntry(id);
      if (std::find(before.begin(), before.end(), id) == before.end() && session != nullptr &&
          sameEventLogSource(session->source(), source))
        return id;
    }
    return std::nullopt;
  };

  environment.seriesInfo =
      [frame](std::uint32_t documentId) -> std::optional<mcp::InvestigationEnvironment::SeriesInfo> {
    if (!frame) return std::nullopt;
    return frame->series().seriesInfoForMcp(documentId);
  };
  environment.fileProbe = [frame](std::uint32_t documentId) -> std::optional<mcp::FileWatchProbe> {
    if (!frame || !frame->tailMonitor_) return std::nullopt;
    const auto watch = frame->documentWatches_.find(documentId);
    // A document without a watch has no probe; neither has one whose watch the monitor no longer
    // reports on.
    if (watch == frame->documentWatches_.end()) return std::nullopt;
    const std::optional<TailWatchStatus> status = frame->tailMonitor_->status(watch->second);
    if (!status) return std::nullopt;
    return mcp::fileWatchProbeOf(*status);
  };

  mcp::InvestigationEnvironment::WindowEntry self;
  self.instanceId = windowId_;
  self.role = u"primary";
  self.window = environment.window;
  self.source = environment.source;
  if (workspace_) {
    std::vector<std::uint32_t> ids = workspace_->fileDocumentIds();
    for (const std::uint32_t id : workspace_->eventDocumentIds()) ids.push_back(id);
    for (const std::uint32_t id : workspace_->listDocuments()) ids.push_back(id);
    // Files, event logs and metric documents are merged and ordered by id, so the list follows
    // neither the tab order nor the kind.
    std::sort(ids.begin(), ids.end());
    const ViewState* active = workspace_->activeView();
    if (active) self.title = workspace_->displayNameOf(active->viewId);
    for (const std::uint32_t id : ids) {
      std::u16string name;
      if (const DocumentSession* session = workspace_->findEntryById(id)) {
        name = session->fileName();
      } else if (const EventLogSession* events = workspace_->findEntry(id)) {
        name = eventChannelDisplayName(events->source());
      } else if (const MetricsDocument* metrics = workspace_->documentById(id)) {
        name = u"Metrics: " + metrics->title();
      }
      // Skipped before the index is taken, because activeSource counts entries of sources and not
      // ids. With ids 2, 5 and 9, where 5 has no name and 9 is active, activeSource is 1. An
      // active document without a name is not marked at all.
      if (name.empty()) continue;
      if (active && active->documentId == id) {
        self.activeSourceKnown = true;
        // The size before the name is added is the position it is about to take.
        self.activeSource = self.sources.size();
      }
      self.sources.push_back(std::move(name));
    }
  }
  environment.windows.push_back(std::move(self));
  return environment;
}

}  // namespace qv::app
