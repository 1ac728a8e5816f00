// A JSON Lines record padded past the framing, met by an AI client over the window's request socket: a
// live alert's answers name the record it could not test, and a search of it, with the evidence saved of
// that search, says the source was not searched whole and why.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ai/access/AiAccessRuleList.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/McpWindow.h"
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/CommandOutput.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using test::memberAt;

constexpr char kTooLarge[] = "1 record too large to read as fields (the format's framing: 4 MiB by default)";

std::string userRecord(std::string_view user, std::size_t padding, std::string_view time) {
  return R"({"ts":"2026-12-30T)" + std::string(time) + R"(Z","user":")" + std::string(user) + R"(","msg":")" +
         std::string(padding, 'x') + "\"}\n";
}

class FrameMcpUntestedRecordTest : public ::testing::Test {
 protected:
  // The log an alert on user mallory follows, in a folder the AI access rules allow, open in a tab.
  void SetUp() override {
    logs = window.folder.path("logs");
    std::filesystem::create_directories(logs);
    path = logs + "/users.jsonl";
    std::string log;
    for (int i = 0; i < 2'000; ++i) log += userRecord("alice", 8, "10:00:00");
    std::ofstream(path, std::ios::binary) << log;
    {
      AlertDefinitionStore store(window.folder.wide("data/Alerts"));
      store.load();
      AlertDefinition alert = test::diskFullAlert(2, utf8ToUtf16(path));
      alert.name = u"Mallory";
      alert.triggerKind = TriggerKind::everyMatch;
      FieldCondition user;
      user.field = u"user";
      user.op = FieldConditionOp::Equals;
      user.value = u"mallory";
      alert.condition.predicate = PredicateNode::group({PredicateNode::fromCondition(user)});
      ASSERT_TRUE(store.save(alert));
    }
    ASSERT_TRUE(window.start());
    frame().settings().mcp.allowWindow = true;
    frame().settings().mcp.allowEvidenceSave = true;
    AiAccessRule rule;
    rule.id = u"root-1";
    rule.path = utf8ToUtf16(logs);
    storeAiAccessRules(frame().settings(), {rule});
    test::openFileInFrame(frame(), path);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const DocumentSession* session = frame().workspace()->sessionByPath(utf8ToUtf16(path));
      return session != nullptr && session->size() == log.size();
    }));
  }

  CMainFrame& frame() { return *window.frame; }

  test::McpWindow window{u"VarnekMcpUntestedRecordTest"};
  std::string logs;
  std::string path;
};

TEST_F(FrameMcpUntestedRecordTest, ALiveAlertsAnswersNameTheRecordItCouldNotTest) {
  std::ofstream(path, std::ios::binary | std::ios::app)
      << userRecord("mallory", 5 * 1024 * 1024, "10:00:01") << userRecord("mallory", 4, "10:00:02");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame().alerts().unreadAlertCount() == 2; }));
  const std::string note = "1 record too large to test: line 2,001, 5.0 MiB";

  const mcp::ToolOutcome alerts = test::callOverSocket(window.coordinator, u"alerts", "{}");
  ASSERT_FALSE(alerts.isError()) << toUtf8(alerts.message);
  EXPECT_NE(alerts.answer.find("\"lastError\":\"" + note + "\""), std::string::npos) << alerts.answer;
  // Whether the record opened the incident or joined one the other firing opened, the incident says it.
  std::string seen;
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const mcp::ToolOutcome incidents = test::callOverSocket(window.coordinator, u"incidents", "{}");
    seen = incidents.answer;
    for (std::size_t at = seen.find("\"occurrenceId\":\""); at != std::string::npos;
         at = seen.find("\"occurrenceId\":\"", at + 1)) {
      const mcp::ToolOutcome incident = test::callOverSocket(
          window.coordinator, u"incident", R"({"occurrenceId":")" + seen.substr(at + 16, 16) + "\"}");
      if (incident.answer.find("untested: " + note) != std::string::npos) return true;
    }
    return false;
  })) << seen;
}

TEST_F(FrameMcpUntestedRecordTest, ASearchAndItsEvidenceSayTheSourceWasNotSearchedWhole) {
  std::ofstream(path, std::ios::binary | std::ios::app) << userRecord("mallory", 5 * 1024 * 1024, "10:00:01");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* session = frame().workspace()->sessionByPath(utf8ToUtf16(path));
    return session != nullptr && session->size() == std::filesystem::file_size(path);
  }));
  const mcp::ToolOutcome found = test::callOverSocket(
      window.coordinator, u"search",
      R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"field":{"name":"user","op":"eq","value":"mallory"}}},"waitMs":5000})");
  ASSERT_FALSE(found.isError()) << toUtf8(found.message);
  const std::string searchId = toUtf8(memberAt(found.answer, {u"searchId"}));
  mcp::ToolOutcome status;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    status = test::callOverSocket(window.coordinator, u"search_get", R"({"searchId":)" + searchId + "}");
    return memberAt(status.answer, {u"state"}) != u"running";
  }));
  EXPECT_EQ(memberAt(status.answer, {u"state"}), u"incomplete") << status.answer;
  EXPECT_EQ(memberAt(status.answer, {u"message"}), utf8ToUtf16(kTooLarge)) << status.answer;
  EXPECT_EQ(memberAt(status.answer, {u"counts", u"sourcesIncomplete"}), u"1") << status.answer;
  EXPECT_EQ(memberAt(status.answer, {u"counts", u"recordsTooLargeForFields"}), u"1") << status.answer;
  EXPECT_NE(memberAt(status.answer, {u"summary"}).find(u"; 1 record too large to read as fields"),
            std::u16string::npos)
      << status.answer;

  ASSERT_TRUE(test::waitForQtCondition([&] { return frame().evidence().evidenceService() != nullptr; }));
  const mcp::ToolOutcome saved = test::callOverSocket(window.coordinator, u"evidence_save",
                                                      R"({"searchId":)" + searchId + R"(,"waitMs":5000})");
  ASSERT_FALSE(saved.isError()) << toUtf8(saved.message);
  const std::u16string packageId = memberAt(saved.answer, {u"packageId"});
  ASSERT_FALSE(packageId.empty()) << saved.answer;
  EvidenceStore& store = *frame().evidence().evidenceStore();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const mcp::ToolOutcome got = test::callOverSocket(window.coordinator, u"evidence_get",
                                                      R"({"packageId":")" + toUtf8(packageId) + "\"}");
    return store.find(packageId).has_value() || memberAt(got.answer, {u"state"}) == u"failed";
  }));
  ASSERT_TRUE(store.find(packageId).has_value());
  const std::string manifest =
      test::commandOutput("unzip -p '" + toUtf8(store.packagePath(packageId)) + "' manifest.json");
  EXPECT_EQ(memberAt(manifest, {u"scope", u"search", u"state"}), u"incomplete") << manifest;
  EXPECT_EQ(memberAt(manifest, {u"scope", u"search", u"message"}), utf8ToUtf16(kTooLarge)) << manifest;
  EXPECT_EQ(memberAt(manifest, {u"scope", u"sources", u"incomplete"}), u"1") << manifest;
}

}  // namespace
}  // namespace qv::app
