// The AI investigation activity with a fake window: the trace service is the main window's only, its two
// Tools items wait for it, an export with nothing recorded says so, and the tool calls' hooks record a
// call in its client's investigation.

#include "app/investigation/InvestigationComponent.h"
#include "app/mcpcalls/ICallTraceHooks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TraceRecords.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/filehash/IFileHashes.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "jobs/joblist/JobList.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"

namespace qv::app {
namespace {

// Drives one InvestigationComponent per scenario against a fake that is both its host and the
// peers offered to it. A test builds a Started, hands the peers over through takePanePeers, and
// then calls startInvestigationTrace, which in a main window makes the trace service and installs
// the call hooks in the fake. The fake's settings record steers the recording, and its counters,
// status text and kept hooks are what the tests read back. The component is created after the
// Started it refers to and is told to end its traces before either goes away.
constexpr std::uint16_t kActivityId = 40874;
// The tests dereference the table's state for these two ids without a check, so both numbers must
// be ones that registerCommands enters.
constexpr std::uint16_t kExportReportId = 40875;

// One object implements the host and all the peers, so whatever the component asks of its
// surroundings ends up in one place. The same window is therefore passed several times below, each
// time as another of its interfaces.
class FakeTraceWindow : public IInvestigationHost,
                        public IReportedEvidence,
                        public IFileHashes,
                        public ISettingsSource,
                        public IStatusSink,
                        public ITaskExecutors,
                        public IAiAccessPolicy,
                        public ICallTraceHooks {
 public:
  QWidget* dialogOwner() override { return nullptr; }
  const JobList& jobList() override { return jobs; }
  // Counts and does nothing else, which is enough to show that an empty trace never reaches the
  // export.
  void exportReport(ReportExportRequest) override { ++exports; }
  Workspace* workspace() override { return nullptr; }
  void requestFileHashes(const std::vector<std::u16string>&) override {}
  const std::shared_ptr<FileHashService>& fileHashService() const override { return hashes; }
  const std::shared_ptr<EvidenceStore>& evidenceStore() const override { return store; }
  std::u16string instanceId() override { return u"0123456789abcdef0123456789abcdef"; }
  AiAccessState aiAccessStateNow() override { return {}; }
  // Notes the question before answering, so a test can check how often the rule was asked for as
  // well as with which paths.
  std::optional<AiAccessRule> decidingDenyRule(const std::vector<std::u16string>& paths) override {
    denyAsked.push_back(paths);
    return denyRule;
  }
  // A successful load with no rules, as opposed to a load that failed.
  Checked<std::vector<AiProtectionRule>> loadAiProtectionRules() override {
    return std::vector<AiProtectionRule>{};
  }
  // Keeps the hooks so that a test can call them in place of the tool calls. The count goes up on
  // each installation, so a second one would show even if its hooks were the same.
  void setTraceHooks(McpTraceHooks installed) override {
    hooks = std::move(installed);
    ++hooksInstalled;
  }
  // Both overloads give the same record, so a value a test writes into it is what the component
  // reads next.
  const Settings& settings() const override { return record; }
  Settings& settings() override { return record; }
  void scheduleSettingsSave() override {}
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  // Neither getter has an executor to give, so the component gets no thread from this window to
  // put work on.
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  JobList jobs;
  std::shared_ptr<FileHashService> hashes;
  std::shared_ptr<EvidenceStore> store;
  Settings record;
  int exports = 0;
  int hooksInstalled = 0;
  McpTraceHooks hooks;
  // Empty means that no rule denies the paths.
  std::optional<AiAccessRule> denyRule;
  std::vector<std::vector<std::u16string>> denyAsked;
  std::u16string status;
  bool statusIsProblem = false;
};

// Members are destroyed in reverse order, so the folder goes last, after the window and the table
// that were used with it.
struct Started {
  test::TempFolder folder;
  WindowStartRequest start;
  FakeTraceWindow window;
  test::FrameServicesStandIn standIn;
  CommandTable table;

  // The data folder has to be set before a component is built, because the services it is built
  // from are given the address of start.
  Started() {
    start.paths.dataFolder = folder.wide();
    // Keeps the trace off the disk; the second test checks this through keepsOnDisk.
    window.record.mcp.traceMemoryOnly = true;
  }
};

TEST(InvestigationComponentTest, OnlyTheMainWindowRecordsAndItsItemsWaitForTheService) {
  for (const WindowRole role : {WindowRole::Main, WindowRole::Linked}) {
    SCOPED_TRACE(role == WindowRole::Main ? "main" : "linked");
    // A fresh window for each role, so that hooksInstalled starts at 0 both times.
    Started s;
    InvestigationComponent trace(s.standIn.servicesOf(s.window, &s.start), role, s.window, s.window);
    trace.takePanePeers(
        test::offeredPeers<IReportedEvidence, IFileHashes, ICallTraceHooks>(s.window, s.window, s.window));
    trace.registerCommands(s.table);
    EXPECT_FALSE(s.table.state(kActivityId)->enabled);
    // The optional holds a definite false here; an empty one would not compare equal to it.
    EXPECT_EQ(s.table.available(kExportReportId), std::optional<bool>(false));

    trace.startInvestigationTrace();
    // A repeated start must change nothing: the main window still counts 1 installation below, and
    // the linked one 0.
    trace.startInvestigationTrace();  // made once
    const bool main = role == WindowRole::Main;
    EXPECT_EQ(trace.investigationTrace() != nullptr, main);
    EXPECT_EQ(trace.tracedCalls() != nullptr, main);
    EXPECT_EQ(s.window.hooksInstalled, main ? 1 : 0);
    // The items were registered while there was no service, so their state cannot be settled at
    // registration.
    EXPECT_EQ(s.table.state(kActivityId)->enabled, main);
    EXPECT_EQ(s.table.state(kExportReportId)->enabled, main);
    // Runs for the linked window too, where no service was made, so ending must cope with having
    // nothing to end.
    trace.endInvestigationTraces();
  }
}

TEST(InvestigationComponentTest, RecordingFollowsTheSettingAndAnEmptyTraceExportsNothing) {
  Started s;
  // Recording switched off does not stop the service from being made; it starts disabled.
  s.window.record.mcp.traceRecord = false;
  InvestigationComponent trace(s.standIn.servicesOf(s.window, &s.start), WindowRole::Main, s.window,
                               s.window);
  trace.takePanePeers(
      test::offeredPeers<IReportedEvidence, IFileHashes, ICallTraceHooks>(s.window, s.window, s.window));
  trace.registerCommands(s.table);
  trace.startInvestigationTrace();
  ASSERT_NE(trace.investigationTrace(), nullptr);
  EXPECT_FALSE(trace.investigationTrace()->isEnabled());
  EXPECT_FALSE(trace.investigationTrace()->keepsOnDisk());
  s.window.record.mcp.traceRecord = true;
  // The test writes straight into the settings record, so this call is what carries the change to
  // the running service.
  trace.followTraceRecordSetting();
  EXPECT_TRUE(trace.investigationTrace()->isEnabled());

  // The command runs although there is nothing to export, since it is enabled by the service and
  // not by its contents. The answer is a status text instead of a call to exportReport.
  ASSERT_TRUE(s.table.run(kExportReportId));
  EXPECT_EQ(s.window.exports, 0);
  // A reverse search that starts at position 0 can only match there, so this compares the
  // beginning of the text and leaves the rest free.
  EXPECT_EQ(s.window.status.rfind(u"No AI investigation to export yet", 0), 0u);
  trace.endInvestigationTraces();
}

// Follows one call all the way: its origin gives the investigation id, the id goes into the call
// and from there into the environment, and the record hook files the answer under it.
TEST(InvestigationComponentTest, ATracedCallJoinsItsClientsInvestigationAndIsRecordedThroughTheHooks) {
  Started s;
  s.window.record.mcp.traceRecord = true;
  InvestigationComponent trace(s.standIn.servicesOf(s.window, &s.start), WindowRole::Main, s.window,
                               s.window);
  trace.takePanePeers(
      test::offeredPeers<IReportedEvidence, IFileHashes, ICallTraceHooks>(s.window, s.window, s.window));
  TraceOrigin origin;
  origin.transport = TraceOrigin::Stdio;
  origin.relayPid = 42;
  EXPECT_TRUE(trace.investigationOfCall(origin).empty()) << "no trace service yet";
  mcp::InvestigationEnvironment environment;
  McpTraceCall call;
  // Before the start this has to leave the environment without a service instead of failing.
  trace.prepareTraceEnvironment(environment, call);
  EXPECT_EQ(environment.traceService, nullptr);

  trace.startInvestigationTrace();
  // Stops the test here if a hook is empty, since both are called below.
  ASSERT_TRUE(s.window.hooks.recording && s.window.hooks.record);
  EXPECT_TRUE(s.window.hooks.recording());
  call.origin = origin;
  call.tool = u"read_records";
  call.paths = {u"/var/log/app.log"};
  call.accessPolicyIdentity = u"policy-1";
  // The id must be in the call before prepareTraceEnvironment, which passes it on to the
  // environment.
  call.investigationId = trace.investigationOfCall(origin);
  ASSERT_FALSE(call.investigationId.empty());
  EXPECT_EQ(trace.investigationOfCall(origin), call.investigationId) << "the client's open investigation";

  trace.prepareTraceEnvironment(environment, call);
  EXPECT_EQ(environment.traceService, trace.investigationTrace().get());
  EXPECT_EQ(environment.investigationId, call.investigationId);
  EXPECT_TRUE(environment.traceEvidence);

  // An answer refused for its paths names the rule that denied them; other answers ask for none.
  AiAccessRule deny;
  deny.id = u"deny-1";
  s.window.denyRule = deny;
  s.window.hooks.record(call, mcp::makeToolError("outside_investigation_access", u"outside"), {});
  s.window.hooks.record(call, mcp::makeToolError("busy", u"later"), {});
  // Two answers were recorded but one question was asked: the "busy" error added no entry, even
  // though denyRule was still set.
  EXPECT_EQ(s.window.denyAsked, std::vector<std::vector<std::u16string>>{call.paths});
  // The limit of 10 is above the 2 events expected, so a surplus event would be noticed and not
  // cut off.
  const std::vector<TraceEvent> events = trace.investigationTrace()->recentEvents(call.investigationId, 10);
  ASSERT_EQ(events.size(), 2u);
  for (const TraceEvent& event : events) {
    EXPECT_EQ(event.tool, u"read_records");
    EXPECT_EQ(event.paths, call.paths);
  }

  s.window.record.mcp.traceRecord = false;
  trace.followTraceRecordSetting();
  // The hooks installed at the start are still the ones in use; their answer changes with the
  // setting and no new installation is needed.
  EXPECT_FALSE(s.window.hooks.recording());
  trace.endInvestigationTraces();
}

}  // namespace
}  // namespace qv::app
