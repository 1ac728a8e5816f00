// The tool calls of AI clients with a stand-in window: which windows answer a call and which refuse it
// with what, the data protection rules loaded once, the node and window every answer and the tools'
// environment name, and a traced call handed to the investigation trace, refused or not.

#include "app/mcpcalls/McpCallsComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/alertsview/IAlertRecords.h"
#include "app/conditionalmonitoring/IAiMetricMonitoring.h"
#include "app/evidence/IAiEvidence.h"
#include "app/filehash/IFileHashes.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/timers/ManualTimerClock.h"
#include "app/incidents/IIncidentStores.h"
#include "app/jobsview/IJobHistory.h"
#include "app/linkedwindows/ILinkedPeers.h"
#include "app/livesources/ISourceWatches.h"
#include "app/mcpcalls/ICallInvestigations.h"
#include "app/mcpcalls/IMcpCallsHost.h"
#include "app/metrics/IMetricSets.h"
#include "app/monitoring/IAlertRuntime.h"
#include "app/searches/ISavedSearches.h"
#include "app/series/ISeriesRecords.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/message/IpcAnswer.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/history/JobHistoryStore.h"
#include "jobs/joblist/JobList.h"
#include "mcp/answer/SourceRecord.h"
#include "mcp/answer/WindowAnswer.h"
#include "metrics/sets/MetricSetStore.h"
#include "search/saved/SavedSearchStore.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/NoAlertServices.h"
#include "support/window/OfferedPeers.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kInstance = u"0123456789abcdef0123456789abcdef";
// The document and its watch have different numbers, so a probe that passed on the document id 7
// instead of the watch key 42 would show.
constexpr std::uint32_t kWatchedDocument = 7;
constexpr std::uint64_t kWatch = 42;

// One object plays every peer the component talks to. Tests set its public fields before or
// between calls and read its counters and lists afterwards; services that these tests do not need
// answer with null, an empty value or a refusal.
class FakeMcpWindow : public IMcpCallsHost,
                      public ISettingsSource,
                      public IStatusSink,
                      public ITaskExecutors,
                      public IAiAccessPolicy,
                      public test::NoAlertServices,
                      public IMetricSets,
                      public IAlertRuntime,
                      public IIncidentStores,
                      public ISeriesRecords,
                      public IAiMetricMonitoring,
                      public ILinkedPeers,
                      public IDocumentFormats,
                      public ISavedSearches,
                      public IJobHistory,
                      public ICallInvestigations,
                      public IAiEvidence,
                      public IFileHashes,
                      public ISourceWatches {
 public:
  // Null until showWorkspace() runs, and this is how the component sees a window that is not shown
  // yet.
  Workspace* workspace() const override { return shown.get(); }
  bool exiting() const override { return false; }
  std::u16string instanceId() const override { return std::u16string(kInstance); }
  std::u16string groupId() const override { return u"group"; }

  JobList& jobList() override { return jobs; }
  JobHistoryStore* jobHistory() const override { return history.get(); }
  void refreshJobProgress() override {}
  // The returned function keeps a plain pointer to this window, so it must not be called after the
  // window is gone.
  std::function<void()> pendingToolsWaker() override {
    return [this] { ++wakeUps; };
  }
  // The workspace is built over the settings and the two executors of this object.
  void showWorkspace() { shown = std::make_unique<Workspace>(record, first, second, Workspace::Callbacks{}); }

  Checked<std::vector<AiProtectionRule>> loadAiProtectionRules() override {
    // Counted before the outcome is decided, so failed loads count too; the tests tell a
    // remembered failure from a repeated load by this number.
    ++ruleLoads;
    if (!rulesProblem.empty()) return Refusal{rulesProblem};
    // An empty rule list is a valid result. Only a refusal makes the rules unusable.
    return std::vector<AiProtectionRule>{};
  }
  AiAccessState aiAccessStateNow() override { return {}; }
  std::optional<AiAccessRule> decidingDenyRule(const std::vector<std::u16string>&) override { return {}; }

  // Keeps the origin of each call it is asked about and gives the same investigation id to all of
  // them, so a traced call always belongs to an investigation here.
  std::u16string investigationOfCall(const TraceOrigin& origin) override {
    origins.push_back(origin);
    return u"inv-0000000000000001";
  }
  void prepareTraceEnvironment(mcp::InvestigationEnvironment&, McpTraceCall&) override {}

  void reloadCustomFormats(bool) override {}
  void documentFormatChanged(std::uint32_t) override {}
  void showFormatMenu(QPoint) override {}
  void describeRecordSource() override {}
  AiMonitoringOutcome startAiMetricMonitoring(const MetricMonitoringRequest&) override {
    return AiMonitoringRefusal{};
  }
  AiMonitoringOutcome stopAiMetricMonitoring(const std::u16string&, const std::u16string&) override {
    return AiMonitoringRefusal{};
  }
  ActivationService* activationService() override { return nullptr; }
  MonitorStore* monitorStore() override { return nullptr; }
  const AiMetricMonitorings& aiMonitorings() const override { return monitorings; }

  MetricSetStore& metricSets() override { return sets; }
  void requestFileHashes(const std::vector<std::u16string>&) override {}
  const std::shared_ptr<FileHashService>& fileHashService() const override { return noHashes; }
  std::shared_ptr<EvidenceStore> openedEvidenceStore() const override { return nullptr; }
  const std::shared_ptr<EvidenceService>& evidenceService() const override { return noEvidence; }
  const std::shared_ptr<IncidentStore>& incidentStore() const override { return noIncidents; }
  IncidentService* incidentService() const override { return nullptr; }
  AlertEvaluator* alertEvaluator() const override { return nullptr; }
  // Read from the field on each call, so a test that wants saved searches fills the field and the
  // others get null.
  SavedSearchStore* savedSearches() override { return saved.get(); }

  std::vector<AlertRuntimeStatus> alertRuntimeStatuses() override { return {}; }
  void savedSearchesChanged() override {}
  void openSavedSearch(const std::u16string&) override {}
  void evidenceDeletionRequested(const std::u16string&) override {}
  void evidenceChanged() override {}
  mcp::EvidenceStart captureEvidenceForAi(const mcp::EvidenceAsk&) override { return {}; }

  void openFiles(const IpcCommand&) override {}
  void openEventLog(const IpcCommand&) override {}
  std::shared_ptr<SeriesLineage> lineage() override { return nullptr; }
  std::optional<mcp::InvestigationEnvironment::SeriesInfo> seriesInfoForMcp(std::uint32_t) const override {
    return std::nullopt;
  }
  void refreshSource(std::uint32_t) override {}
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  void forgetPendingRead(std::uint32_t) override {}
  // Only document 7 is watched. For any other there is no key, and so nothing to probe.
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t documentId) const override {
    return documentId == kWatchedDocument ? std::optional<std::uint64_t>(kWatch) : std::nullopt;
  }
  std::optional<mcp::FileWatchProbe> watchProbe(std::uint64_t watchKey) override {
    // The key is noted so that a test can check both which watch was asked and that no further one
    // was.
    probedWatches.push_back(watchKey);
    return mcp::FileWatchProbe{};
  }
  const std::vector<LinkedPeer>& linkedPeers() const override { return peers; }

  const Settings& settings() const override { return record; }
  Settings& settings() override { return record; }
  void scheduleSettingsSave() override {}
  // Keeps the latest text only, so a test must check a message before the next one replaces it.
  void setStatus(const std::u16string& text, bool) override { status = text; }
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  JobList jobs;
  MetricSetStore sets{std::u16string()};
  // The settings and executors are declared before the workspace that uses them. Members are
  // destroyed in reverse order, so the workspace goes first; moving it above them would leave it
  // with dead references.
  Settings record;
  TaskExecutor first{1, false};
  TaskExecutor second{1, false};
  std::unique_ptr<Workspace> shown;  // none until the test shows the window
  std::u16string rulesProblem;
  std::u16string status;
  std::vector<TraceOrigin> origins;
  int ruleLoads = 0;
  int wakeUps = 0;
  AiMetricMonitorings monitorings;
  // These empty pointers are fields because their accessors return references to a shared_ptr;
  // returning a temporary nullptr there would leave the caller a dangling reference.
  std::shared_ptr<IncidentStore> noIncidents;
  std::shared_ptr<FileHashService> noHashes;
  std::shared_ptr<EvidenceService> noEvidence;
  std::vector<std::uint64_t> probedWatches;
  std::vector<LinkedPeer> peers;
  std::unique_ptr<SavedSearchStore> saved;   // none in safe mode
  std::unique_ptr<JobHistoryStore> history;  // none in safe mode
};

// What a component needs around it, kept together for one test. A component made from it is
// declared after it and so is destroyed before it.
struct Calls {
  test::TempFolder folder;
  // Initialised from the folder, which therefore has to be declared above it.
  McpCallsComponent::Start start{folder.wide(), false, BuildIdentity{}};
  FakeMcpWindow window;
  test::FrameServicesStandIn standIn;

  McpCallsComponent make(WindowRole role) {
    // The component is built directly in the caller's variable, without a copy or move. The one
    // window fills all seven peer places.
    return McpCallsComponent(standIn.servicesOf(window), start, role,
                             {window, window, window, window, window, window, window});
  }
  // As the window does once every component is made, and once the evidence is made with the panes.
  void handPeers(McpCallsComponent& calls) { handPeersOf(calls, window); }
  // Static, so that a second component can be joined to a window other than the one in this
  // struct, as the node id test does.
  static void handPeersOf(McpCallsComponent& calls, FakeMcpWindow& window) {
    // The peers come in two rounds, the general ones first and then those of the panes. Tests call
    // this before their first question to the component.
    calls.takePeers(test::offeredPeers<ILinkedPeers, IDocumentFormats, ISavedSearches, IJobHistory,
                                       ICallInvestigations, IIncidentStores, ISourceWatches>(
        window, window, window, window, window, window, window));
    calls.takePanePeers(test::offeredPeers<IAiEvidence, IFileHashes>(window, window));
  }
};

// The answer the component gave a call of `shortId`.
mcp::ToolOutcome ask(McpCallsComponent& calls, std::u16string shortId, bool viaHttp = false) {
  // Builds the command as it arrives from a relay, with an answer object shared between the
  // component, which fills it, and this function, which reads it.
  IpcCommand query;
  query.kind = IpcKind::ToolCall;
  query.queryName = std::move(shortId);
  query.viaHttp = viaHttp;
  query.answer = std::make_shared<IpcAnswer>();
  calls.answerIpcQuery(query);
  std::string text;
  // Nothing runs between the call and this check, so this suits only calls that are answered
  // within answerIpcQuery. A search that waits for its matches needs the separate path of the last
  // test.
  EXPECT_TRUE(query.answer->waitFor(std::chrono::milliseconds(0), text)) << "answered at once";
  return mcp::parseWindowAnswer(text);
}

// A table of single changes, followed by one call of an unknown tool. Each row gets a fresh window
// and component, so no setting or loaded rule carries over.
TEST(McpCallsComponentTest, OnlyTheShownMainWindowWithAiAccessOnAnswersAndEveryAnswerNamesIt) {
  struct Case {
    const char* name;
    WindowRole role;
    bool shown;
    bool allowWindow;
    bool viaHttp;
    std::u16string_view refusal;  // empty: answered
  };
  // The first row is the one that is answered. Each later row differs from it in one value, so its
  // refusal can only come from that value.
  const Case cases[] = {
      {"answered", WindowRole::Main, true, true, false, u""},
      {"access off", WindowRole::Main, true, false, false,
       u"AI access to the Varnek window is off. The user can allow it in Varnek: Tools > Allow AI Access "
       u"(MCP)."},
      {"HTTP off", WindowRole::Main, true, true, true,
       u"MCP over HTTP is off in Varnek (Settings > AI Access)."},
      {"linked window", WindowRole::Linked, true, true, false,
       u"Only the main Varnek window answers AI clients."},
      {"not shown yet", WindowRole::Main, false, true, false,
       u"Only the main Varnek window answers AI clients."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls s;
    s.window.record.mcp.allowWindow = c.allowWindow;
    if (c.shown) s.window.showWorkspace();
    McpCallsComponent calls = s.make(c.role);
    s.handPeers(calls);
    const mcp::ToolOutcome answer = ask(calls, u"status", c.viaHttp);
    // An empty refusal text stands for an answer, and the message of an answer is empty too, so
    // the same two checks serve every row.
    EXPECT_EQ(answer.isError(), !c.refusal.empty());
    EXPECT_EQ(answer.message, c.refusal) << toUtf8(answer.message);
    // A refusal carries the source beside its error, an answer as its first member.
    const std::string& named = answer.isError() ? answer.source : answer.answer;
    EXPECT_NE(named.find(toUtf8(kInstance)), std::string::npos) << named;
    // A refusal must not stay behind as a waiting call either.
    EXPECT_EQ(calls.pendingToolCount(), 0u);
  }
  // Access is left off here, yet the unknown tool gives "invalid_arguments" and not "access_off":
  // the name is checked before the access.
  Calls s;
  s.window.showWorkspace();
  McpCallsComponent calls = s.make(WindowRole::Main);
  s.handPeers(calls);
  EXPECT_EQ(ask(calls, u"tool_of_another_version").category, "invalid_arguments");
  EXPECT_EQ(s.window.ruleLoads, 0) << "with access off the rules are not read";
}

TEST(McpCallsComponentTest, TheStatusCountsTheLinkedWindowsOfTheHandedOverGroup) {
  // Both an empty group and one of two are tried, so a fixed number in the answer could not pass.
  for (const std::size_t linked : {std::size_t{0}, std::size_t{2}}) {
    SCOPED_TRACE(linked);
    Calls s;
    s.window.record.mcp.allowWindow = true;
    s.window.showWorkspace();
    for (std::size_t i = 0; i < linked; ++i) {
      LinkedPeer peer;
      // Gives the ids "peer-0" and "peer-1" and, below, the window numbers 2 and 3. Adding to u'0'
      // yields a digit for up to ten peers only.
      peer.instance = u"peer-" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      peer.window = static_cast<std::uint32_t>(i + 2);
      peer.title = u"Linked";
      s.window.peers.push_back(std::move(peer));
    }
    McpCallsComponent calls = s.make(WindowRole::Main);
    s.handPeers(calls);
    const mcp::ToolOutcome answer = ask(calls, u"status");
    ASSERT_FALSE(answer.isError()) << toUtf8(answer.message);
    EXPECT_NE(answer.answer.find("\"linkedWindows\":" + std::to_string(linked)), std::string::npos)
        << answer.answer;
  }
}

TEST(McpCallsComponentTest, TheSavedSearchesListedAreThoseOfTheHandedOverStore) {
  Calls s;
  s.window.record.mcp.allowWindow = true;
  s.window.showWorkspace();
  // The store lies in the test's own folder and is filled directly, not through a tool, so the
  // listing can only have found the search through the peer handed over.
  s.window.saved = std::make_unique<SavedSearchStore>(s.folder.wide("Searches"));
  SearchDefinition definition;
  definition.sources.emplace_back();  // the open files
  definition.predicate = PredicateNode::group({PredicateNode::textNode(u"timeout", false)});
  const Checked<SavedSearch> added = s.window.saved->add(u"Slow replies", u"", definition);
  // The result holds either the saved search or a problem. Stopping here keeps a definition the
  // store rejects from looking like a fault of the listing.
  ASSERT_TRUE(added) << toUtf8(added.problem());
  McpCallsComponent calls = s.make(WindowRole::Main);
  s.handPeers(calls);
  const mcp::ToolOutcome answer = ask(calls, u"saved_list");
  ASSERT_FALSE(answer.isError()) << toUtf8(answer.message);
  EXPECT_NE(answer.answer.find("Slow replies"), std::string::npos) << answer.answer;
}

TEST(McpCallsComponentTest, TheJobListSaysWhetherTheHandedOverHistoryKeepsTheJobs) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    Calls s;
    s.window.record.mcp.allowWindow = true;
    s.window.showWorkspace();
    // Without this the history stays null, which is the case where jobs are known only while the
    // program runs.
    if (kept) {
      s.window.history = std::make_unique<JobHistoryStore>(s.folder.wide("jobs.jsonl"), false,
                                                           JobHistoryStore::kMinQueueLimit, 1 << 20, nullptr);
      // The history file is opened before the component exists; if that fails, the rest of this
      // round would prove nothing.
      ASSERT_TRUE(s.window.history->open());
    }
    McpCallsComponent calls = s.make(WindowRole::Main);
    s.handPeers(calls);
    const mcp::ToolOutcome answer = ask(calls, u"jobs_list");
    ASSERT_FALSE(answer.isError()) << toUtf8(answer.message);
    // The flag is the reverse of the case: a kept history gives "runtimeOnly":false, a missing one
    // true.
    EXPECT_NE(answer.answer.find(kept ? "\"runtimeOnly\":false" : "\"runtimeOnly\":true"), std::string::npos)
        << answer.answer;
  }
}

// Goes from rules that cannot be used, through the remembered failure, to a reload that makes the
// same window answer again.
TEST(McpCallsComponentTest, UnusableDataProtectionRulesRefuseEveryAnswerUntilTheyAreLoadedAgain) {
  Calls s;
  s.window.record.mcp.allowWindow = true;
  // Set before the first call, as the rules are loaded when they are first needed and the outcome
  // is then kept.
  s.window.rulesProblem = u"rule 2: the pattern does not compile";
  McpCallsComponent calls = s.make(WindowRole::Main);
  s.handPeers(calls);

  s.window.showWorkspace();
  const mcp::ToolOutcome refused = ask(calls, u"status");
  EXPECT_EQ(refused.category, "unavailable");
  EXPECT_EQ(
      refused.message,
      u"Varnek answers AI clients only with the user's AI Data Protection rules, and they cannot be used "
      u"now - the user can fix them in Varnek (Tools > AI Data Protection...).");
  // The client was told only that the rules cannot be used. The exact problem is available inside
  // the program, through the accessor checked next.
  EXPECT_EQ(calls.aiDataProtection(), nullptr);
  EXPECT_EQ(calls.aiDataProtectionProblem(), u"rule 2: the pattern does not compile");
  EXPECT_EQ(calls.aiDataProtection(), nullptr);
  // One refused call and three reads have asked for the rules by now, but a failed load is
  // remembered and not repeated each time.
  EXPECT_EQ(s.window.ruleLoads, 1) << "tried once";

  // Removing the cause is not enough, because the failure is kept; the explicit reload is what
  // reads the rules a second time.
  s.window.rulesProblem.clear();
  calls.reloadAiDataProtection();
  EXPECT_EQ(s.window.ruleLoads, 2);
  EXPECT_NE(calls.aiDataProtection(), nullptr);
  EXPECT_TRUE(calls.aiDataProtectionProblem().empty());
  EXPECT_FALSE(ask(calls, u"status").isError());
}

// The workspace is never shown here, so the node, the source record and the environment must all
// be available without one.
TEST(McpCallsComponentTest, EveryAnswerNamesTheDataFoldersNodeAndTheWindowsRole) {
  struct Case {
    WindowRole role;
    std::u16string_view text;
  };
  const Case cases[] = {
      {WindowRole::Main, u"primary"},
      {WindowRole::Linked, u"linked"},
      {WindowRole::Standalone, u"standalone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    Calls s;
    McpCallsComponent calls = s.make(c.role);
    s.handPeers(calls);
    // The id is 32 characters long and must be the same in the source record and in the
    // environment.
    const std::u16string node = calls.nodeId();
    ASSERT_EQ(node.size(), 32u);
    EXPECT_EQ(calls.nodeId(), node) << "read once";
    const mcp::SourceRecord source = calls.windowSource();
    EXPECT_EQ(source.nodeId, node);
    EXPECT_EQ(source.instanceId, kInstance);
    EXPECT_EQ(source.role, c.text);

    // The environment carries functions that reach back into the window. The checks below call
    // them and look at what changed in the window.
    const mcp::InvestigationEnvironment environment = calls.mcpEnvironment();
    EXPECT_EQ(environment.instanceId, kInstance);
    EXPECT_EQ(environment.groupId, u"group");
    EXPECT_EQ(environment.role, c.text);
    EXPECT_EQ(environment.source.nodeId, node);
    // AI metric monitoring is the main window's only.
    EXPECT_EQ(static_cast<bool>(environment.startMetricMonitoring), c.role == WindowRole::Main);
    ASSERT_TRUE(environment.wakePendingTools);
    environment.wakePendingTools();
    EXPECT_EQ(s.window.wakeUps, 1);
    // A document's probe asks the tail monitor of the document's watch; an unwatched one has none.
    ASSERT_TRUE(environment.fileProbe);
    EXPECT_TRUE(environment.fileProbe(kWatchedDocument).has_value());
    EXPECT_FALSE(environment.fileProbe(kWatchedDocument + 1).has_value());
    // Document 7 led to watch 42. Document 8 has no watch key, so the window was not asked and the
    // list has one entry.
    EXPECT_EQ(s.window.probedWatches, std::vector<std::uint64_t>{kWatch});
    // An alert an AI client changed: the running alerts follow the store, and the status says where.
    ASSERT_TRUE(environment.alertsChanged);
    environment.alertsChanged(u"Alert 'disk' was saved.");
    EXPECT_EQ(s.window.alertReevaluations, 1);
    // The component adds the hint about the menu to the text it was given, so a caller passes only
    // the sentence on what happened.
    EXPECT_EQ(s.window.status, u"Alert 'disk' was saved. Tools > Manage Alerts shows it.");

    // The next window of the data folder is the same node.
    FakeMcpWindow other;
    // Shares the start data, and with it the folder, with the first component but has its own
    // window. An equal id therefore comes from the folder and not from the window.
    McpCallsComponent again(s.standIn.servicesOf(other), s.start, c.role,
                            {other, other, other, other, other, other, other});
    Calls::handPeersOf(again, other);
    EXPECT_EQ(again.nodeId(), node);
  }
}

// Runs through calls while not recording, then refused and answered calls while recording, then
// the trace functions called directly.
TEST(McpCallsComponentTest, ATracedCallIsHandedToTheTraceRefusedOrNot) {
  Calls s;
  s.window.showWorkspace();
  McpCallsComponent calls = s.make(WindowRole::Main);
  s.handPeers(calls);
  std::vector<std::u16string> recorded;
  // The first hook reads this variable by reference at each question, so the test can switch
  // recording on without setting the hooks again.
  bool recording = false;
  calls.setTraceHooks(
      {[&] { return recording; },
       [&](const McpTraceCall& trace, const mcp::ToolOutcome& outcome, const std::vector<std::uint64_t>&) {
         recorded.push_back(trace.tool + u" " + utf8ToUtf16(outcome.category));
       }});

  (void)ask(calls, u"status");
  EXPECT_TRUE(recorded.empty()) << "not recording";
  // While nothing is recorded the window is not even asked for an investigation, so no empty one
  // is started for the call.
  EXPECT_TRUE(s.window.origins.empty());

  recording = true;
  (void)ask(calls, u"status");
  s.window.record.mcp.allowWindow = true;
  (void)ask(calls, u"status");
  // The call arrives as "status" but is traced as "varnek_status". The second entry ends in a
  // space because an answered call has an empty category.
  EXPECT_EQ(recorded, (std::vector<std::u16string>{u"varnek_status access_off", u"varnek_status "}));
  // Three calls were made but only the two recorded ones left an origin.
  ASSERT_EQ(s.window.origins.size(), 2u);
  EXPECT_EQ(s.window.origins[0].transport, TraceOrigin::Stdio);
  EXPECT_EQ(s.window.origins[0].instanceId, kInstance);
  recorded.clear();

  // Handed over directly, the trace keeps the tool name as given, with no prefix added: "status
  // busy".
  McpTraceCall trace;
  trace.tool = u"status";
  calls.recordMcpTrace(trace, mcp::makeToolError("busy", u"later"), {});
  EXPECT_TRUE(recorded.empty()) << "a call of no investigation is not recorded";
  // The investigation id is the only thing that changes between the two calls, so it alone decides
  // whether the hook hears of them.
  trace.investigationId = u"inv-0000000000000001";
  calls.recordMcpTrace(trace, mcp::makeToolError("busy", u"later"), {});
  EXPECT_EQ(recorded, std::vector<std::u16string>{u"status busy"});

  // For a call over HTTP the client's id becomes the session of the origin, while the instance is
  // still that of this window.
  IpcCommand over;
  over.viaHttp = true;
  over.httpClient = u"session-1";
  const TraceOrigin origin = calls.traceOriginOf(over);
  EXPECT_EQ(origin.transport, TraceOrigin::Http);
  EXPECT_EQ(origin.session, u"session-1");
  EXPECT_EQ(origin.instanceId, kInstance);

  calls.noteOutsideAccessRequest();
  EXPECT_EQ(
      s.window.status,
      u"An AI client asked for a file outside its AI access - to allow it: the File Explorer's AI Access "
      u"menu, or Tools > AI Access Rules...");
  // With no call waiting this has nothing to answer, and the count stays at 0.
  calls.answerPendingOnClose();
  EXPECT_EQ(calls.pendingToolCount(), 0u);
}

// Two searches are held back by blocked workers. The first is ended by the closing window, the
// second by the poll after the workers are let go.
TEST(McpCallsComponentTest, ACallWaitingForItsWorkIsPolledUntilItsAnswerAndAnsweredWhenTheWindowCloses) {
  ManualTimerClock clock;  // before the component: its poll runs on it
  Calls s;
  s.window.record.mcp.allowWindow = true;
  s.window.showWorkspace();
  // The search below looks in the open files, so one with a matching line has to be open first.
  ASSERT_TRUE(
      s.window.shown->openDocument(utf8ToUtf16(s.folder.write("app.log", "one error\n")), OpenOptions{}));
  McpCallsComponent calls = s.make(WindowRole::Main);
  s.handPeers(calls);
  // The workers are held until the test lets them go: the searches cannot end before.
  const auto workersFree = std::make_shared<std::atomic<bool>>(false);
  // Frees the workers on every way out, including the early return of a failed ASSERT. It is
  // declared after the window and so destroyed before the window's executors, whose held tasks
  // would otherwise loop without end.
  struct FreedAtTheEnd {
    std::shared_ptr<std::atomic<bool>> flag;
    ~FreedAtTheEnd() { *flag = true; }
  } freedAtTheEnd{workersFree};
  // Both executors get a blocking task, since a search that reached a free one could end before
  // the test has seen it waiting.
  for (TaskExecutor* executor : {&s.window.first, &s.window.second})
    executor->post(
        [workersFree] {
          while (!*workersFree) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return false;
        },
        "held");
  // Returns the answer object at once instead of its text, so the test can look at a call that is
  // still open. The waitMs argument is what lets the call stay open.
  const auto callSearch = [&] {
    IpcCommand search;
    search.kind = IpcKind::ToolCall;
    search.queryName = u"search";
    search.queryArguments =
        R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"text":"error"}},"waitMs":5000})";
    search.answer = std::make_shared<IpcAnswer>();
    calls.answerIpcQuery(search);
    return search.answer;
  };
  std::string text;

  // One still waiting when the window closes is told so.
  const std::shared_ptr<IpcAnswer> waiting = callSearch();
  // Proves that the call is really waiting; had it been answered already, the closing step below
  // would test nothing.
  ASSERT_FALSE(waiting->waitFor(std::chrono::milliseconds(0), text)) << text;
  EXPECT_EQ(calls.pendingToolCount(), 1u);
  // The workers are still held, so the text that arrives now can only be the closing message and
  // not a search result.
  calls.answerPendingOnClose();
  ASSERT_TRUE(waiting->waitFor(std::chrono::milliseconds(0), text));
  const mcp::ToolOutcome closing = mcp::parseWindowAnswer(text);
  EXPECT_EQ(closing.category, "unavailable");
  EXPECT_EQ(closing.message, u"Varnek is closing.");
  EXPECT_EQ(calls.pendingToolCount(), 0u);

  // A search that waits for its matches waits in the window; the window's poll answers it once done (or
  // once its wait is over).
  const std::shared_ptr<IpcAnswer> polled = callSearch();
  ASSERT_FALSE(polled->waitFor(std::chrono::milliseconds(0), text)) << text;
  // One and not two: the search that was told of the closing has left the list.
  EXPECT_EQ(calls.pendingToolCount(), 1u);
  *workersFree = true;
  // The poll runs on the manual clock, which moves only when advanced, so each check pushes it on
  // by 100. Running the Qt event loop between the checks lets finished work reach the window.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    clock.advance(100);
    return polled->waitFor(std::chrono::milliseconds(0), text);
  }));
  const mcp::ToolOutcome found = mcp::parseWindowAnswer(text);
  ASSERT_FALSE(found.isError()) << toUtf8(found.message);
  EXPECT_NE(found.answer.find(R"("searchId":)"), std::string::npos) << found.answer;
  // The poll removes the call it answered; one left behind would keep the count at 1.
  EXPECT_EQ(calls.pendingToolCount(), 0u);
}

}  // namespace
}  // namespace qv::app
