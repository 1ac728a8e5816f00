// An AI client pins its search and asks for its evidence over the window's request socket: the package is
// saved in the Evidence Store in the background, names the client and its investigation, and carries the
// investigation's activity only while the user allows that.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "ai/access/AiAccessRuleList.h"
#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TraceRecords.h"
#include "app/evidence/IAiEvidence.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpSearchEvidence.h"
#include "app/frame/support/McpWindow.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/redactionrules/RedactionRulesFile.h"
#include "evidence/store/EvidenceStore.h"
#include "incidents/model/AlertOccurrence.h"
#include "incidents/store/IncidentStore.h"
#include "jobs/joblist/JobList.h"
#include "support/files/CommandOutput.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using test::memberAt;

class FrameMcpEvidenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.start());
    frame().settings().mcp.allowWindow = true;
    frame().settings().mcp.allowEvidenceSave = true;
    test::openFileInFrame(frame(),
                          window.folder.write("app.log", "one error\ntwo ok\nthree error\nfour ok\n"));
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return test::peerOf<IAiEvidence>(frame()).evidenceService() != nullptr; }));
    // A client asks for lines by number: they are there once the log is indexed, which a slow run may
    // not have done yet.
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const ViewState* view = frame().workspace()->activeView();
      const DocumentSession* session = view ? frame().workspace()->findEntryById(view->documentId) : nullptr;
      if (session == nullptr) return false;
      const LineIndexState index = session->lineIndexState();
      return index.tailScannedTo >= index.dataEnd && session->size() > 0;
    }));
  }

  CMainFrame& frame() { return *window.frame; }

  std::string searchForErrors() {
    const mcp::ToolOutcome found = test::callOverSocket(
        window.coordinator, u"search",
        R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"text":"error"}},"waitMs":5000})");
    EXPECT_FALSE(found.isError()) << toUtf8(found.message);
    return toUtf8(memberAt(found.answer, {u"searchId"}));
  }

  mcp::ToolOutcome pinWithEvidence(const std::string& number) {
    return test::callOverSocket(
        window.coordinator, u"search_pin",
        R"({"searchId":)" + number + R"(,"preserveEvidence":true,"contextRecords":1})");
  }

  // The evidence reference the client reads with the open log's record on that line; empty (with a
  // failure) when it is not given.
  std::string evidenceRefOfLine(int line) {
    const mcp::ToolOutcome sources = test::callOverSocket(window.coordinator, u"sources", "{}");
    EXPECT_FALSE(sources.isError()) << toUtf8(sources.message);
    const std::size_t idAt = sources.answer.find("\"sourceId\":\"");
    if (idAt == std::string::npos) {
      ADD_FAILURE() << sources.answer;
      return {};
    }
    const std::string sourceId =
        sources.answer.substr(idAt + 12, sources.answer.find('"', idAt + 12) - (idAt + 12));
    const mcp::ToolOutcome record =
        test::callOverSocket(window.coordinator, u"record",
                             R"({"sourceId":")" + sourceId + R"(","line":)" + std::to_string(line) + "}");
    EXPECT_FALSE(record.isError()) << toUtf8(record.message);
    const std::size_t refAt = record.answer.find("\"evidenceRef\":");
    if (refAt == std::string::npos) {
      ADD_FAILURE() << record.answer;
      return {};
    }
    return record.answer.substr(refAt + 14, record.answer.find('}', refAt) + 1 - (refAt + 14));
  }

  // The member of the saved package, once its capture has ended.
  std::string packageMember(const std::u16string& packageId, const std::string& member) {
    EvidenceStore& store = *test::peerOf<IReportedEvidence>(frame()).evidenceStore();
    EXPECT_TRUE(test::waitForQtCondition([&] { return store.find(packageId).has_value(); }))
        << toUtf8(frame().components().status_->statusText());
    return test::commandOutput("unzip -p '" + toUtf8(store.packagePath(packageId)) + "' " + member +
                               " 2>/dev/null");
  }

  test::McpWindow window{u"VarnekMcpEvidenceTest"};
};

TEST_F(FrameMcpEvidenceTest, APinnedSearchsEvidenceNamesTheClientsInvestigationAndCarriesItsActivity) {
  frame().settings().mcp.traceEmbedInEvidence = true;
  const mcp::ToolOutcome pinned = pinWithEvidence(searchForErrors());
  ASSERT_FALSE(pinned.isError()) << toUtf8(pinned.message);
  EXPECT_EQ(memberAt(pinned.answer, {u"preservation", u"state"}), u"capturing");
  const std::u16string packageId = memberAt(pinned.answer, {u"preservation", u"packageId"});
  ASSERT_FALSE(packageId.empty()) << pinned.answer;
  EXPECT_NE(memberAt(pinned.answer, {u"preservation", u"jobId"}), u"");

  const std::string manifest = packageMember(packageId, "manifest.json");
  EXPECT_EQ(memberAt(manifest, {u"createdBy", u"requestedBy"}), u"aiClient");
  EXPECT_EQ(memberAt(manifest, {u"createdBy", u"via"}), u"mcp-stdio");
  EXPECT_EQ(memberAt(manifest, {u"reason"}), u"preserved when the search was pinned");
  EXPECT_EQ(memberAt(manifest, {u"context", u"recordsBefore"}), u"1");
  EXPECT_EQ(memberAt(manifest, {u"origin", u"instanceId"}), frame().instanceId());
  const auto investigations =
      test::peerOf<app::IReportedInvestigations>(frame()).investigationTrace()->investigations();
  ASSERT_EQ(investigations.size(), 1u);
  EXPECT_EQ(memberAt(manifest, {u"investigation", u"id"}), investigations[0].id);
  EXPECT_EQ(memberAt(manifest, {u"investigation", u"activityEmbedded"}), u"true");
  EXPECT_EQ(memberAt(manifest, {u"investigation", u"accessPolicy"}).rfind(u"ap-", 0), 0u) << manifest;
  EXPECT_NE(manifest.find("\"ai/activity.json\""), std::string::npos);
  // The activity holds the client's search, the call before the pin.
  EXPECT_NE(packageMember(packageId, "ai/activity.json").find("varnek_search"), std::string::npos);
  EXPECT_NE(packageMember(packageId, "ai/activity.txt").find("varnek_search"), std::string::npos);
}

TEST_F(FrameMcpEvidenceTest, WithoutTheUsersLeaveThePackageNamesTheInvestigationOnly) {
  const mcp::ToolOutcome pinned = pinWithEvidence(searchForErrors());
  ASSERT_FALSE(pinned.isError()) << toUtf8(pinned.message);
  const std::u16string packageId = memberAt(pinned.answer, {u"preservation", u"packageId"});
  ASSERT_FALSE(packageId.empty()) << pinned.answer;
  const std::string manifest = packageMember(packageId, "manifest.json");
  EXPECT_NE(memberAt(manifest, {u"investigation", u"id"}), u"");
  EXPECT_EQ(memberAt(manifest, {u"investigation", u"activityEmbedded"}), u"false");
  EXPECT_EQ(packageMember(packageId, "ai/activity.json"), "");

  // Pinning without evidence asked starts no capture and says nothing of it.
  const mcp::ToolOutcome plain =
      test::callOverSocket(window.coordinator, u"search_pin", R"({"searchId":)" + searchForErrors() + "}");
  ASSERT_FALSE(plain.isError()) << toUtf8(plain.message);
  EXPECT_EQ(plain.answer.find("preservation"), std::string::npos);
  EXPECT_EQ(test::peerOf<IReportedEvidence>(frame()).evidenceStore()->list(0, 10).total, 1u);
}

// The pin's capture goes through the evidence service's checks: a redaction rules file that cannot be read
// refuses it with that check's sentence, and the pin still answers.
TEST_F(FrameMcpEvidenceTest, APreservationRefusedByTheRequestChecksSaysWhy) {
  const std::string rules = toUtf8(redactionRulesFilePath(frame().startRequest().paths.dataFolder));
  std::filesystem::create_directories(std::filesystem::path(rules).parent_path());
  std::ofstream(rules) << "{ not json";
  const mcp::ToolOutcome pinned = pinWithEvidence(searchForErrors());
  ASSERT_FALSE(pinned.isError()) << toUtf8(pinned.message);
  EXPECT_EQ(memberAt(pinned.answer, {u"preservation", u"state"}), u"notStarted");
  const std::u16string reason = memberAt(pinned.answer, {u"preservation", u"reason"});
  EXPECT_EQ(reason.rfind(u"Capture failed due to a redaction error: ", 0), 0u) << toUtf8(reason);
  EXPECT_TRUE(test::peerOf<IAiEvidence>(frame()).evidenceService()->statuses().empty());
}

}  // namespace
}  // namespace qv::app

namespace qv::app {
namespace {

// An AI client saves a range of the open log - a record and the records around it - and reads the package
// back; its capture is a job of the window attributed to the client, and the refusals on the way are
// events of its investigation.
TEST_F(FrameMcpEvidenceTest, AClientSavesARangeOfTheLogReadsItBackAndItsRefusalsAreRecorded) {
  const std::string ref = evidenceRefOfLine(3);
  ASSERT_FALSE(ref.empty());

  // Refused: a copy outside the rules, then the permission off.
  const mcp::ToolOutcome outside = test::callOverSocket(
      window.coordinator, u"evidence_save",
      R"({"evidenceRefs":[)" + ref + R"(],"destination":{"folder":")" + window.folder.path("") + "\"}}");
  EXPECT_EQ(outside.category, "outside_investigation_access") << toUtf8(outside.message);
  frame().settings().mcp.allowEvidenceSave = false;
  EXPECT_EQ(test::callOverSocket(window.coordinator, u"evidence_save", R"({"evidenceRefs":[)" + ref + "]}")
                .category,
            "not_allowed");
  frame().settings().mcp.allowEvidenceSave = true;

  const mcp::ToolOutcome saved = test::callOverSocket(
      window.coordinator, u"evidence_save",
      R"({"evidenceRefs":[)" + ref + R"(],"contextRecordsBefore":1,"contextRecordsAfter":1,"waitMs":5000})");
  ASSERT_FALSE(saved.isError()) << toUtf8(saved.message);
  const std::u16string packageId = memberAt(saved.answer, {u"packageId"});
  ASSERT_EQ(packageId.size(), 19u) << saved.answer;
  const auto evidenceJob = [&] {
    for (const Job& job : frame().jobList().jobs())
      if (job.type == JobType::Evidence && job.origin.kind == JobRequester::AiClient &&
          job.origin.request == u"varnek_save_evidence")
        return true;
    return false;
  };
  EXPECT_TRUE(evidenceJob());  // listed while the call ran, as the client's

  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IReportedEvidence>(frame()).evidenceStore()->find(packageId).has_value(); }));
  const std::string artifact = "sources/source-001/original.txt";
  const mcp::ToolOutcome read =
      test::callOverSocket(window.coordinator, u"evidence_get",
                           R"({"packageId":")" + toUtf8(packageId) + R"(","artifact":")" + artifact + "\"}");
  ASSERT_FALSE(read.isError()) << toUtf8(read.message);
  EXPECT_EQ(memberAt(read.answer, {u"state"}), u"saved");
  EXPECT_EQ(memberAt(read.answer, {u"fragment", u"text"}), u"two ok\nthree error\nfour ok\n") << read.answer;

  const auto investigations =
      test::peerOf<app::IReportedInvestigations>(frame()).investigationTrace()->investigations();
  ASSERT_EQ(investigations.size(), 1u);
  std::vector<TraceEvent> saves;
  for (const TraceEvent& event :
       test::peerOf<app::IReportedInvestigations>(frame()).investigationTrace()->recentEvents(
           investigations[0].id, 20))
    if (event.tool == u"varnek_save_evidence") saves.push_back(event);
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].status, TraceStatus::denied);
  EXPECT_EQ(saves[0].category, u"outside_investigation_access");
  EXPECT_EQ(saves[1].status, TraceStatus::denied);
  EXPECT_EQ(saves[1].category, u"not_allowed");
  EXPECT_EQ(saves[2].activity, u"evidence:" + packageId);
  ASSERT_FALSE(saves[2].refs.empty());
  EXPECT_EQ(saves[2].refs[0].role, u"created");
  // The capture is a job this call started.
  EXPECT_TRUE(std::any_of(saves[2].refs.begin(), saves[2].refs.end(),
                          [](const TraceRef& ref) { return ref.kind == u"job" && ref.role == u"started"; }));
  EXPECT_EQ(saves[2].args, (TracePairs{{u"evidenceRefs", u"1"}, {u"context", u"1 before / 1 after"}}));
}

// A client's capture linked to an incident: its job entry is the client's and names the incident.
TEST_F(FrameMcpEvidenceTest, AClientsCaptureLinkedToAnIncidentNamesItInItsJob) {
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(frame()).incidentService() != nullptr; }));
  AlertOccurrence incident;
  incident.id = u"00000000000000b2";
  incident.alertName = u"Errors";
  incident.triggered = preciseNow();
  incident.state = IncidentState::complete;
  ASSERT_TRUE(test::peerOf<IIncidentStores>(frame()).incidentStore()->writeManifest(incident));
  const std::string ref = evidenceRefOfLine(3);
  ASSERT_FALSE(ref.empty());

  const mcp::ToolOutcome saved = test::callOverSocket(
      window.coordinator, u"evidence_save",
      R"({"evidenceRefs":[)" + ref + R"(],"linkIncidentId":"00000000000000b2","waitMs":5000})");
  ASSERT_FALSE(saved.isError()) << toUtf8(saved.message);
  std::optional<Job> job;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (const Job& listed : frame().jobList().jobs())
      if (listed.type == JobType::Evidence) job = listed;
    return job.has_value();
  }));
  EXPECT_EQ(job->origin.kind, JobRequester::AiClient);
  EXPECT_EQ(job->origin.object.kind, JobRefKind::Incident);
  EXPECT_EQ(job->origin.object.id, u"00000000000000b2");
  EXPECT_EQ(job->description, u"Evidence of 1 record");
  EXPECT_EQ(job->scope.kind, JobScopeKind::Sources);
  EXPECT_EQ(job->scope.summary, u"1 record");
}

// A folder search that left an archive out (archive contents off): its evidence saves, and the scope
// inventory it keeps counts as the manifest says.
TEST_F(FrameMcpEvidenceTest, EvidenceOfAFolderSearchThatSkippedAnArchiveVerifies) {
  const std::string logs = window.folder.path("logs");
  std::filesystem::create_directories(logs);
  AiAccessRule rule;
  rule.id = u"root-1";
  rule.path = utf8ToUtf16(logs);
  storeAiAccessRules(frame().settings(), {rule});
  std::ofstream(logs + "/a.log", std::ios::binary) << "one error\ntwo ok\n";
  // An empty archive: its end record alone. Archive contents off, it is listed, never opened.
  std::ofstream(logs + "/x.zip", std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
  const std::string status = test::searchToItsEnd(
      window, R"({"definition":{"sources":[{"kind":"folder","path":")" + logs +
                  R"(","archives":false}],"predicate":{"text":"error"}},"waitMs":5000})");
  const std::u16string packageId = test::evidenceSavedOf(window, memberAt(status, {u"searchId"}));
  ASSERT_FALSE(packageId.empty()) << toUtf8(frame().components().status_->statusText());
  const std::string manifest = packageMember(packageId, "manifest.json");
  EXPECT_EQ(memberAt(manifest, {u"scope", u"sources", u"entries"}), u"2") << manifest;
  EXPECT_EQ(memberAt(manifest, {u"scope", u"sources", u"excluded"}), u"1") << manifest;
  const std::string inventory = packageMember(packageId, "scope/sources.jsonl");
  EXPECT_NE(inventory.find("\"outcome\":\"excluded\""), std::string::npos) << inventory;
}

}  // namespace
}  // namespace qv::app
