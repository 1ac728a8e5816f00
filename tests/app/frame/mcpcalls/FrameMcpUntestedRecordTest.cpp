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
#include "app/evidence/IAiEvidence.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpSearchEvidence.h"
#include "app/frame/support/McpWindow.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/CommandOutput.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using test::memberAt;

// Starts a window on a log of 2,000 small records with an alert stored for it, then appends a
// record of just over 5 MiB, past the 4 MiB that can be read as fields. One test lets the live
// alert meet that record and looks for a note on it in the alert list and in an incident; the
// other runs a field search and follows its incomplete state into the saved manifest. Both rely on
// the order in SetUp: file and alert on disk before the window starts, and the log taken in before
// anything is appended.
constexpr char kTooLarge[] = "1 record too large to read as fields (the format's framing: 4 MiB by default)";

// The padding fills msg and sets the size of the record: 5 * 1024 * 1024 gives a line just over 5
// MiB, while user stays short and near the front. The newline at the end lets records be joined or
// appended as they are.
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
      // The alert is saved under the data folder ahead of window.start(), through a store that
      // ends with this block.
      AlertDefinitionStore store(window.folder.wide("data/Alerts"));
      store.load();
      ASSERT_TRUE(store.save(test::malloryAlert(2, utf8ToUtf16(path))));
    }
    ASSERT_TRUE(window.start());
    frame().settings().mcp.allowWindow = true;
    frame().settings().mcp.allowEvidenceSave = true;
    AiAccessRule rule;
    rule.id = u"root-1";
    rule.path = utf8ToUtf16(logs);
    storeAiAccessRules(frame().settings(), {rule});
    test::openFileInFrame(frame(), path);
    // Until the session's size equals the text written, an appended record could be taken in
    // together with the first 2,000 instead of arriving as new data.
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
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame().components().alerts_->unreadAlertCount() == 2; }));
  const std::string note = "1 record too large to test: line 2,001, 5.0 MiB";

  const mcp::ToolOutcome alerts = test::callOverSocket(window.coordinator, u"alerts", "{}");
  ASSERT_FALSE(alerts.isError()) << toUtf8(alerts.message);
  EXPECT_NE(alerts.answer.find("\"lastError\":\"" + note + "\""), std::string::npos) << alerts.answer;
  // Whether the record opened the incident or joined one the other firing opened, the incident says it.
  std::string seen;
  // The incidents are asked for afresh on each try, as the note may not be there yet. The last
  // list stays in seen so that a failure can print it.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const mcp::ToolOutcome incidents = test::callOverSocket(window.coordinator, u"incidents", "{}");
    seen = incidents.answer;
    // The text searched for is 16 characters long, so the id begins at + 16, and the id itself is
    // 16 characters. Going on from at + 1 finds the next occurrence.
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
  // The size is taken from the disk here, because the log text SetUp built is local to it.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* session = frame().workspace()->sessionByPath(utf8ToUtf16(path));
    return session != nullptr && session->size() == std::filesystem::file_size(path);
  }));
  // The condition is on the field user, so the record has to be read as fields, which its size
  // prevents.
  const std::string status = test::searchToItsEnd(
      window, R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"field":{"name":"user","op":"eq",)"
              R"("value":"mallory"}}},"waitMs":5000})");
  EXPECT_EQ(memberAt(status, {u"state"}), u"incomplete") << status;
  EXPECT_EQ(memberAt(status, {u"message"}), utf8ToUtf16(kTooLarge)) << status;
  EXPECT_EQ(memberAt(status, {u"counts", u"sourcesIncomplete"}), u"1") << status;
  EXPECT_EQ(memberAt(status, {u"counts", u"recordsTooLargeForFields"}), u"1") << status;
  // The summary is checked for the short wording only, without the limit in brackets that message
  // carries.
  EXPECT_NE(memberAt(status, {u"summary"}).find(u"; 1 record too large to read as fields"),
            std::u16string::npos)
      << status;

  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(frame()).evidenceService() != nullptr; }));
  const std::u16string packageId = test::evidenceSavedOf(window, memberAt(status, {u"searchId"}));
  ASSERT_FALSE(packageId.empty());
  const std::string manifest = test::commandOutput(
      "unzip -p '" +
      toUtf8(test::peerOf<IReportedEvidence>(frame()).evidenceStore()->packagePath(packageId)) +
      "' manifest.json");
  // The manifest has to repeat the search's state and message, so the package shows on its own
  // that the source was not searched whole.
  EXPECT_EQ(memberAt(manifest, {u"scope", u"search", u"state"}), u"incomplete") << manifest;
  EXPECT_EQ(memberAt(manifest, {u"scope", u"search", u"message"}), utf8ToUtf16(kTooLarge)) << manifest;
  EXPECT_EQ(memberAt(manifest, {u"scope", u"sources", u"incomplete"}), u"1") << manifest;
}

}  // namespace
}  // namespace qv::app
