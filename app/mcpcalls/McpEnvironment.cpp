// What the window tells the tools of an AI client: its identity and the node's, its mode, what the user
// allows, the sources it shows, and the AI data protection its answers pass.

#include <algorithm>

#include "ai/access/AiAccessRuleList.h"
#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiPathRequest.h"
#include "ai/protection/AiDataProtection.h"
#include "alerts/metrics/AlertEvaluator.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/alertsview/IAlertRecords.h"
#include "app/conditionalmonitoring/IAiMetricMonitoring.h"
#include "app/evidence/IAiEvidence.h"
#include "app/filehash/IFileHashes.h"
#include "app/formats/IDocumentFormats.h"
#include "app/formatstudio/FormatTemplates.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/IIncidentStores.h"
#include "app/jobsview/IJobHistory.h"
#include "app/linkedwindows/ILinkedPeers.h"
#include "app/livesources/ISourceWatches.h"
#include "app/mcpcalls/IMcpCallsHost.h"
#include "app/mcpcalls/McpCallState.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/mcphttp/InstanceRoleName.h"
#include "app/metrics/IMetricSets.h"
#include "app/monitoring/IAlertRuntime.h"
#include "app/searches/ISavedSearches.h"
#include "app/series/ISeriesRecords.h"

#include "app/mcpcalls/McpActivationView.h"
#include "cli/mcprelay/McpRelay.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/favourites/FavoriteFormats.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/history/EventHistory.h"
#include "eventlog/history/EventHistoryText.h"
#include "eventlog/session/EventLogSession.h"
#include "incidents/store/IncidentStore.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/history/JobHistoryStore.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/identity/NodeId.h"
#include "metrics/document/MetricsDocument.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Loads the node's identity once per component. windowSource() calls this for each answer, so the
// later calls must cost no more than the test of nodeLoaded.
void McpCallsComponent::ensureNodeId() {
  McpCallState& state = mcpCalls();
  if (state.nodeLoaded) return;
  // Set before the load, so a failed load is not repeated, with its message, on every answer.
  state.nodeLoaded = true;
  // Safe mode and a session whose persistence is not Normal must leave the data folder as it is,
  // so there the load may read an id but not write one.
  const bool mayWrite = !start_.safeMode && forensicSession().mode == PersistenceMode::Normal;
  const NodeIdLoad load = loadNodeId(start_.dataFolder + u"/node.id", mayWrite);
  state.node.nodeId = load.id;
  state.node.inDataFolder = load.inDataFolder;
  state.node.computerName = computerName();
  // A message from the load takes precedence over the note about a new id, so one load logs one of
  // them at most.
  if (!load.message.empty()) {
    logToOutput(LogCategory::Application, load.message);
  } else if (load.madeNow) {
    appLog(LogCategory::Application,
           u"Created this Varnek node's id (node.id in the data folder): AI clients see it as every answer's "
           u"source");
  }
}

const std::u16string& McpCallsComponent::nodeId() {
  ensureNodeId();
  return mcpCalls().node.nodeId;
}

void McpCallsComponent::noteSavedSearchChange(std::u16string_view message) {
  peers_->searches.savedSearchesChanged();
  appLog(LogCategory::Search, std::u16string(message));
  status_.setStatus(std::u16string(message), false);
}

mcp::SourceRecord McpCallsComponent::windowSource() {
  ensureNodeId();
  return sourceRecordOf(host_.instanceId(), instanceRoleName(role_), role_ == WindowRole::Standalone ? 0 : 1);
}

mcp::SourceRecord McpCallsComponent::linkedWindowSource(const LinkedPeer& peer) {
  // A linked window runs on this computer under this account: only its instance and number differ.
  return sourceRecordOf(peer.instance, u"linked", peer.window);
}

// Joins the node's record, which is the same for this window and its linked ones, with the
// instance, role and number that differ. The user's settings are read anew each time, so a change
// to what is exposed applies from the next answer.
mcp::SourceRecord McpCallsComponent::sourceRecordOf(std::u16string_view instanceId, std::u16string_view role,
                                                    std::uint32_t windowNumber) {
  McpCallState& state = mcpCalls();
  const Settings::Mcp& mcp = static_cast<const ISettingsSource&>(settings_).settings().mcp;
  // The account is needed for the user name and the domain alone; with both hidden the lookup is
  // not made.
  if (mcp.exposeUserName || mcp.exposeUserDomain) ensureAccountLookedUp(state.node);
  return mcp::buildSourceRecord(state.node,
                                {mcp.exposeComputerName, mcp.exposeUserName, mcp.exposeUserDomain},
                                mcp.displayName, instanceId, role, windowNumber);
}

// Returns the compiled rules, or null if they cannot be read or compiled. Both results are cached:
// after a failure, later calls get null at once, without another load or log line, until
// reloadAiDataProtection() clears protectionTried. answerIpcQuery() takes null as a reason to give
// the client no data.
std::shared_ptr<AiDataProtection> McpCallsComponent::aiDataProtection() {
  McpCallState& state = mcpCalls();
  if (state.protectionTried) return state.protection;
  state.protectionTried = true;
  const auto rules = access_.loadAiProtectionRules();
  std::u16string problem = rules ? std::u16string() : rules.problem();
  if (rules) {
    auto compiled = compileAiDataProtection(*rules);
    if (compiled) {
      state.protection = std::move(*compiled);
      state.protectionProblem.clear();
      return state.protection;
    }
    // Falls back to a general text when the compiler gives none, so that protectionProblem is not
    // empty after a failed compilation.
    problem = compiled.problem().empty() ? u"a rule could not be compiled" : compiled.problem();
  }
  // After a reload the previous rules may still be held here. Dropping them makes calls fail until
  // the rules are fixed, instead of being answered under rules the user has replaced.
  state.protection.reset();
  state.protectionProblem = problem;
  logToOutput(
      LogCategory::Application,
      u"AI Data Protection rules cannot be used - AI clients get no answers until they are fixed (Tools > AI "
      u"Data Protection...): " +
          problem);
  return nullptr;
}

// Reports what the last load left behind and starts none itself.
const std::u16string& McpCallsComponent::aiDataProtectionProblem() {
  return mcpCalls().protectionProblem;
}

// Loads at once rather than at the next call, so a problem with the saved rules is logged right
// away. A call that already holds the earlier rules keeps them through its own shared_ptr.
void McpCallsComponent::reloadAiDataProtection() {
  mcpCalls().protectionTried = false;
  (void)aiDataProtection();
}

// Builds a new environment for each call, so a tool sees the settings, rules and documents of that
// moment. A field or callback left unset means that the window does not offer it. The order
// matters at the end: addWindowEntry() copies environment.window and environment.source, so both
// must be set before it runs.
mcp::InvestigationEnvironment McpCallsComponent::mcpEnvironment() {
  const Settings& settings = static_cast<const ISettingsSource&>(settings_).settings();
  mcp::InvestigationEnvironment environment = buildFactsEnvironment(start_.build);
  environment.instanceId = host_.instanceId();
  environment.groupId = host_.groupId();
  environment.role = instanceRoleName(role_);
  environment.window = role_ == WindowRole::Main ? 1 : 0;
  environment.windowAvailable = true;
  environment.source = windowSource();
  environment.counterNames = settings.metrics.counterNames;

  const ForensicSession& forensic = forensicSession();
  environment.runtimeMode = forensic.active ? u"forensic" : u"normal";
  environment.persistenceMode = std::u16string(outputModeName(forensic.mode));
  environment.outputRootAllowed = !forensic.outputRoot.empty();
  // Where a copy an AI client asks for may be written in a session with an output root.
  if (forensic.active && forensic.hasOutputRoot)
    environment.forensicOutputCheck = [](std::u16string_view path) {
      // The tool learns just whether the path is allowed; the reason for a refusal is dropped
      // here.
      return checkForensicOutput(path).hasValue();
    };

  // Safe mode overrides the user's permissions: with allowFormatSave on and safe mode on, the tool
  // still sees false.
  const bool safe = start_.safeMode;
  environment.allowFormatSave = settings.mcp.allowFormatSave && !safe;
  environment.allowSearchSave = settings.mcp.allowSearchSave && !safe;
  environment.allowAlertManage = settings.mcp.allowAlertManage && !safe;
  environment.allowEvidenceSave = settings.mcp.allowEvidenceSave && !safe;
  environment.favoriteFormats = settings.favoriteFormats;
  addFormatRoads(environment);
  addMonitoringRoads(environment);
  environment.extendedAvailable = !safe;
  // A rule that could not be read leaves none in force: nothing is read from disk by rule (fail closed).
  environment.accessRules = effectiveAiAccessRules(settings);
  // In safe mode checkAccess stays empty.
  if (!safe) {
    // The rule states are taken now: a path is judged where it really leads, by the rules of this call.
    environment.checkAccess = [states =
                                   aiAccessRuleState(environment.accessRules)](std::u16string_view path) {
      // The callback owns its copy of the rule states and touches neither this nor the settings,
      // so unlike those that capture this it needs no lifetime check. A refusal passes on its
      // outside flag as well as its message, so the tool can tell that case apart without reading
      // the text.
      const auto decision = checkAiPathRequest(states, path);
      if (std::holds_alternative<AiPathGrant>(decision)) return mcp::AiPathCheck{true, false, {}};
      const AiPathRefusal& refusal = std::get<AiPathRefusal>(decision);
      return mcp::AiPathCheck{false, refusal.outside, refusal.message};
    };
  }
  // The two rule lists are reported separately, so unreadable rules for event logs do not show up
  // as a problem with the file rules, or the other way round.
  if (!settings.mcp.unreadAccessRules.empty()) environment.accessRulesProblem = kAccessRulesBlockedText;
  if (!settings.mcp.unreadEventLogAccessRules.empty())
    environment.eventLogRulesProblem = kEventLogRulesBlockedText;
  addServiceRoads(environment);
  addOpeningRoads(environment);
  addWindowEntry(environment);
  return environment;
}

void McpCallsComponent::addFormatRoads(mcp::InvestigationEnvironment& environment) {
  // The format tools' ways into the window: the Format Studio's templates, the favourites, and the open
  // logs that follow a saved profile.
  environment.formatTemplate = [](std::uint8_t kind, std::u16string_view id, std::u16string_view name) {
    // The kind comes as a plain number, so it is limited to the last template before the cast.
    // With five templates, for example, a kind of 9 becomes 4.
    return templateDefinition(
        static_cast<FormatTemplate>(std::min<std::uint8_t>(kind, kFormatTemplateCount - 1)), id, name);
  };
  // Past this point the callbacks change settings, formats or documents, so safe mode offers the
  // template alone.
  if (start_.safeMode) return;
  // Each callback below captures this weak pointer beside this and tests it first. A strong copy
  // would keep the flag alive, and the test could then not notice that the component is gone.
  const std::weak_ptr<bool> alive = lifetime_;
  environment.addFavoriteFormat = [this, alive](std::u16string_view formatId) {
    if (alive.expired() || !toggleFavoriteFormatId(settings_.settings().favoriteFormats, formatId))
      return false;
    settings_.scheduleSettingsSave();
    return true;
  };
  environment.notifyFormatSaved = [this, alive](std::u16string_view id, std::uint32_t version,
                                                bool replaced) {
    if (alive.expired()) return;
    // False asks for the formats to be read again whether or not they seem changed. It comes
    // before the messages, so the format is already loaded when the user is told about it.
    host_.reloadCustomFormats(false);
    const std::u16string text = format(u"An AI client {} the custom format \"{}\" (version {}).",
                                       replaced ? u"updated" : u"saved", id, version);
    appLog(LogCategory::Application, text);
    status_.setStatus(text + u" Tools > Custom Format Studio shows it.", false);
  };
  environment.applyFormatToSource = [this, alive](std::uint32_t documentId, std::u16string_view id) {
    Workspace* workspace = alive.expired() ? nullptr : host_.workspace();
    if (workspace == nullptr) return;
    // The document may have been closed since the tool chose it; then nothing happens. Otherwise
    // the session takes the format first, so that whoever is told of the change finds it in place.
    if (DocumentSession* session = workspace->findEntryById(documentId)) {
      session->useCustomFormat(std::u16string(id));
      peers_->formats.documentFormatChanged(documentId);
    }
  };
}

void McpCallsComponent::addMonitoringRoads(mcp::InvestigationEnvironment& environment) {
  // AI metric monitoring is the main window's; a linked window and safe mode do not offer it.
  if (start_.safeMode || role_ != WindowRole::Main) return;
  const std::weak_ptr<bool> alive = lifetime_;
  // Shared by both callbacks, so that a tool outliving the component gets an ordinary refusal
  // instead of a call into a destroyed object.
  const auto gone = [] {
    return AiMonitoringRefusal{u"unavailable",
                               u"Metric monitoring runs in the main Varnek window - it cannot "
                               u"start now.",
                               {}};
  };
  environment.startMetricMonitoring =
      [this, alive, gone](
          const MetricMonitoringRequest& request) -> std::variant<MetricMonitoringInfo, AiMonitoringRefusal> {
    if (alive.expired()) return gone();
    return monitoring_.startAiMetricMonitoring(request);
  };
  environment.stopMetricMonitoring =
      [this, alive, gone](std::u16string_view id) -> std::variant<MetricMonitoringInfo, AiMonitoringRefusal> {
    if (alive.expired()) return gone();
    return monitoring_.stopAiMetricMonitoring(std::u16string(id), u"stopped by the AI client");
  };
}

void McpCallsComponent::addServiceRoads(mcp::InvestigationEnvironment& environment) {
  const bool safe = start_.safeMode;
  environment.executor = executors_.normalExecutor();
  environment.metricSets = &metricSets_.metricSets();
  environment.jobs = &host_.jobList();
  // Without an active history both job history fields keep their defaults. With one, an error text
  // means that the history is not being persisted, and an empty text means that it is.
  if (const JobHistoryStore* history = peers_->jobs.jobHistory(); history != nullptr && history->isActive()) {
    environment.jobHistoryProblem = history->lastErrorText();
    environment.jobHistoryPersisted = environment.jobHistoryProblem.empty();
  }
  // Used just while the environment is built. The callbacks below go through panePeers_ again
  // after their lifetime check rather than capture this reference, which may not outlast the
  // peers.
  IAiEvidence& evidence = panePeers_->evidence;
  environment.fileHashes = panePeers_->fileHashes.fileHashService();
  environment.evidenceStore = evidence.openedEvidenceStore();
  environment.evidenceService = evidence.evidenceService();
  environment.alertDefinitions = alerts_.alertStore();
  // A store that exists but is not open is withheld, so a tool that finds incidentStore set was
  // given an open one.
  if (const std::shared_ptr<IncidentStore> store = peers_->incidents.incidentStore();
      store && store->isOpen())
    environment.incidentStore = store;
  // These statuses are taken while the environment is built; alertRuntimeStatuses further down is
  // a callback and asks at the time the tool calls it.
  if (const AlertEvaluator* evaluator = alertRuntime_.alertEvaluator())
    environment.alertLiveStatuses = evaluator->statuses();

  const std::weak_ptr<bool> alive = lifetime_;
  // The same store is offered twice: alertDefinitions for reading in either mode, and this one for
  // changes, which safe mode leaves null.
  if (!safe) environment.alertDefinitionsToChange = alerts_.alertStore();
  environment.alertsChanged = [this, alive](std::u16string_view message) {
    if (alive.expired()) return;
    appLog(LogCategory::Alerts, std::u16string(message));
    status_.setStatus(std::u16string(message) + u" Tools > Manage Alerts shows it.", false);
    // The engine, the tray, the status strip and Manage Alerts follow the store from here.
    alerts_.reevaluateAlerts();
  };
  // The view is offered only if the service exists now. The callback asks for the service again,
  // because a pending tool can call it later; an empty view then stands for a service that has
  // gone.
  if (monitoring_.activationService() != nullptr) {
    environment.activationView = [this, alive] {
      if (alive.expired()) return mcp::ActivationView{};
      ActivationService* service = monitoring_.activationService();
      if (service == nullptr) return mcp::ActivationView{};
      return activationViewOf(*service, monitoring_.monitorStore(), monitoring_.aiMonitorings(),
                              preciseNow());
    };
  }
  environment.alertRuntimeStatuses = [this, alive] {
    return alive.expired() ? std::vector<AlertRuntimeStatus>{} : alertRuntime_.alertRuntimeStatuses();
  };
  environment.wakePendingTools = host_.pendingToolsWaker();

  environment.savedSearches = peers_->searches.savedSearches();
  environment.savedSearchesChanged = [this, alive](std::u16string_view message) {
    if (!alive.expired()) noteSavedSearchChange(message);
  };

  environment.evidenceDeletionRequested = [this, alive](std::u16string_view packageId) {
    if (!alive.expired()) panePeers_->evidence.evidenceDeletionRequested(std::u16string(packageId));
  };
  environment.evidenceAdmitted = [this, alive] {
    if (!alive.expired())
      panePeers_->evidence.evidenceChanged();  // the capture gets its entry in the job list during the call
  };
  // Without the evidence service captureEvidence stays empty. The refusal inside covers the other
  // case, where the component goes away after the tool received the callback.
  if (evidence.evidenceService()) {
    environment.captureEvidence = [this, alive](const mcp::EvidenceAsk& ask) {
      if (!alive.expired()) return panePeers_->evidence.captureEvidenceForAi(ask);
      mcp::EvidenceStart closed;
      closed.problem = u"The Evidence Store is not available here.";
      return closed;
    };
  }
}

void McpCallsComponent::addOpeningRoads(mcp::InvestigationEnvironment& environment) {
  const std::weak_ptr<bool> alive = lifetime_;
  // The file opens by the road of any file the window is asked to open; the tool needs its document.
  environment.openFile = [this, alive](std::u16string_view path) -> std::optional<std::uint32_t> {
    if (alive.expired() || host_.workspace() == nullptr) return std::nullopt;
    IpcCommand command;
    command.kind = IpcKind::OpenFiles;
    command.paths.emplace_back(path);
    // The result is searched for as soon as this returns, so a file whose document is not in the
    // workspace by then is reported as not opened.
    host_.openFiles(command);
    Workspace* workspace = host_.workspace();
    std::vector<std::uint32_t> ids = workspace->fileDocumentIds();
    // If several documents show the same path, the lowest id wins: with 7 and 3 both on it, the
    // tool gets 3. A document that was open before counts too, since the search does not ask for a
    // new one.
    std::sort(ids.begin(), ids.end());
    for (const std::uint32_t id : ids) {
      const DocumentSession* session = workspace->findEntryById(id);
      if (session && equalsIgnoreCase(session->path(), path)) return id;
    }
    return std::nullopt;
  };

  // The event log opens by the road of an open request for it, not following new events; the tool needs
  // the document of the tab it made.
  environment.openEventLog = [this, alive](const EventLogSource& source, const EventHistory& history,
                                           const EventFilter& filter) -> std::optional<std::uint32_t> {
    if (alive.expired() || host_.workspace() == nullptr) return std::nullopt;
    IpcCommand command;
    command.kind = IpcKind::OpenEventLog;
    command.eventSource = eventLogSourceUri(source);
    EventHistorySpec asked;
    asked.kind = history.kind;
    asked.count = history.count;
    // history.since is passed on as UTC ticks, so the kind must say so for the text form to be
    // read back as the same moment.
    asked.sinceKind = static_cast<std::uint8_t>(EventSinceKind::Utc);
    asked.utcTicks = history.since;
    command.eventHistory = eventHistoryText(asked);
    // Zero levels and an empty id list mean no filter, so the command's fields are left unset
    // rather than set to a filter that names nothing.
    if (filter.levels != 0) command.eventLevels = filter.levels;
    command.eventProviders = filter.providers;
    if (!filter.eventIds.empty()) command.eventIds = filter.eventIds;
    command.flags |= IpcFlag::NoMonitor;
    // Taken before the opening, so that the new tab can be told from one already showing the same
    // log. If the ids were 4 and 9 and are now 4, 9 and 12, then 12 is returned, provided its
    // source matches.
    const std::vector<std::uint32_t> before = host_.workspace()->eventDocumentIds();
    host_.openEventLog(command);
    Workspace* workspace = host_.workspace();
    for (const std::uint32_t id : workspace->eventDocumentIds()) {
      const EventLogSession* session = workspace->findEntry(id);
      if (std::find(before.begin(), before.end(), id) == before.end() && session != nullptr &&
          sameEventLogSource(session->source(), source))
        return id;
    }
    return std::nullopt;
  };

  environment.seriesInfo =
      [this, alive](std::uint32_t documentId) -> std::optional<mcp::InvestigationEnvironment::SeriesInfo> {
    if (alive.expired()) return std::nullopt;
    return series_.seriesInfoForMcp(documentId);
  };
  environment.fileProbe = [this, alive](std::uint32_t documentId) -> std::optional<mcp::FileWatchProbe> {
    if (alive.expired()) return std::nullopt;
    // The probe is found in two steps, from the document to its watch key and from the key to the
    // tail monitor. A document without a watch gives no probe.
    const std::optional<std::uint64_t> watch = peers_->watches.watchKeyOf(documentId);
    if (!watch) return std::nullopt;
    return host_.watchProbe(*watch);
  };
}

// Lists this window first and the linked ones after it. A window without a workspace still gets
// its entry, with no title and no sources.
void McpCallsComponent::addWindowEntry(mcp::InvestigationEnvironment& environment) {
  mcp::InvestigationEnvironment::WindowEntry self;
  self.instanceId = host_.instanceId();
  self.role = u"primary";
  self.window = environment.window;
  self.source = environment.source;
  if (Workspace* workspace = host_.workspace()) {
    std::vector<std::uint32_t> ids = workspace->fileDocumentIds();
    for (const std::uint32_t id : workspace->eventDocumentIds()) ids.push_back(id);
    for (const std::uint32_t id : workspace->listDocuments()) ids.push_back(id);
    // The ids come from three lists, one after another; sorting them puts the sources in id order
    // whatever their kind. Files 5 and 2 with event log 3 are listed as 2, 3, 5.
    std::sort(ids.begin(), ids.end());
    const ViewState* active = workspace->activeView();
    if (active) self.title = workspace->displayNameOf(active->viewId);
    for (const std::uint32_t id : ids) {
      std::u16string name;
      if (const DocumentSession* session = workspace->findEntryById(id)) {
        name = session->fileName();
      } else if (const EventLogSession* events = workspace->findEntry(id)) {
        name = eventChannelDisplayName(events->source());
      } else if (const MetricsDocument* metrics = workspace->documentById(id)) {
        name = u"Metrics: " + metrics->title();
      }
      // An id that none of the three lookups can name is skipped, and this must happen before the
      // active index is set.
      if (name.empty()) continue;
      if (active && active->documentId == id) {
        self.activeSourceKnown = true;
        // The name is added just below, so the current size is the index it will get. With ids 2,
        // 3 and 5, where 3 has no name and 5 is active, the index is 1, not 2.
        self.activeSource = self.sources.size();
      }
      self.sources.push_back(std::move(name));
    }
  }
  environment.windows.push_back(std::move(self));
  for (const LinkedPeer& peer : peers_->linkedWindows.linkedPeers()) {
    mcp::InvestigationEnvironment::WindowEntry linked;
    linked.instanceId = peer.instance;
    linked.role = u"linked";
    linked.window = peer.window;
    linked.title = peer.title;
    linked.sources = peer.sources;
    // An index into an empty list would point at nothing, so peer.active is passed on only when
    // the linked window has sources.
    linked.activeSourceKnown = !peer.sources.empty();
    if (linked.activeSourceKnown) linked.activeSource = peer.active;
    linked.source = linkedWindowSource(peer);
    environment.windows.push_back(std::move(linked));
  }
}

}  // namespace qv::app
