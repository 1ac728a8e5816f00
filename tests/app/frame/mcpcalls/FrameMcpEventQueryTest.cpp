// An AI client's event-log query through the real window: a journal file the rules allow is read in the
// background and answered oldest first, and the client's investigation records what it queried; a file
// outside the rules is refused and recorded as refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ai/access/AiAccessRuleList.h"
#include "ai/trace/InvestigationTraceService.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpWindow.h"
#include "support/files/JournalFiles.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using test::callOverSocket;
using test::memberAt;

// Writes one journal of nine entries, copies it to a second folder and lets an access rule name
// just the first folder, so the folder is what separates the query that is answered from the one
// that is refused. Both go over the window's socket; the first is checked through its JSON answer,
// the second through its category. The trace service is read last, because by then it should hold
// both calls under a single investigation, one completed and one denied. Where the journal cannot
// be written, the test skips.
TEST(FrameMcpEventQuery, AJournalFileTheRulesAllowIsQueriedAndTheInvestigationRecordsIt) {
  test::McpWindow window(u"VarnekMcpEventQueryTest");
  ASSERT_TRUE(window.start());
  std::unique_ptr<CMainFrame>& frame = window.frame;
  std::filesystem::create_directories(window.folder.path("logs"));
  std::filesystem::create_directories(window.folder.path("other"));
  const std::string journal = window.folder.path("logs/app.journal");
  std::vector<test::JournalTestEntry> entries;
  // Every third entry gets priority 3 and the others 6. Of 1 to 9 that makes 3, 6 and 9 the
  // errors, the three the query below has to return.
  for (int n = 1; n <= 9; ++n)
    entries.push_back({"app", n % 3 == 0 ? 3 : 6, "entry " + std::to_string(n), 42});
  if (!test::writeJournalFile(journal, entries)) GTEST_SKIP() << "systemd-journal-remote is not installed";
  // The same bytes under another folder, so the refusal further down turns on the path and not on
  // the content.
  std::filesystem::copy_file(journal, window.folder.path("other/app.journal"));
  frame->settings().mcp.allowWindow = true;
  AiAccessRule rule;
  rule.id = u"root-1";
  rule.path = window.folder.wide("logs");
  storeAiAccessRules(frame->settings(), {rule});

  // The entries are one second apart from 2023-11-14T22:13:20Z.
  const std::string window_ = R"("from":"2023-11-14T22:00:00Z","to":"2023-11-14T23:00:00Z")";
  // The level does the selecting here: the time range spans all nine entries, which run from
  // 22:13:20 to 22:13:28.
  const mcp::ToolOutcome queried =
      callOverSocket(window.coordinator, u"eventlog_query",
                     R"({"channel":")" + journal + R"(","levels":["error"],)" + window_ + "}");
  ASSERT_FALSE(queried.isError()) << toUtf8(queried.message);
  EXPECT_EQ(memberAt(queried.answer, {u"access", u"allowedBy"}), u"root-1");
  EXPECT_EQ(memberAt(queried.answer, {u"returnedCount"}), u"3");
  const JsonParseResult parsed = parseJson(utf8ToUtf16(queried.answer), kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  std::vector<std::u16string> messages;
  for (const JsonNode& event : JsonNode::find(&*parsed.node, u"events")->children) {
    messages.push_back(JsonNode::textAt(&event, {u"message"}));
    EXPECT_EQ(JsonNode::textAt(&event, {u"level"}), u"error");
    EXPECT_EQ(JsonNode::textAt(&event, {u"provider"}), u"app");
  }
  EXPECT_EQ(messages, (std::vector<std::u16string>{u"entry 3", u"entry 6", u"entry 9"}));
  EXPECT_TRUE(frame->workspace()->eventDocumentIds().empty());  // a query opens no tab

  const mcp::ToolOutcome outside =
      callOverSocket(window.coordinator, u"eventlog_query",
                     R"({"channel":")" + window.folder.path("other/app.journal") + "\"," + window_ + "}");
  EXPECT_EQ(outside.category, "outside_investigation_access");

  const auto investigations =
      test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace()->investigations();
  // The refused call has to join the investigation the first query began, not open another.
  ASSERT_EQ(investigations.size(), 1u);
  const auto events = test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace()->recentEvents(
      investigations[0].id, 10);
  // Both calls leave an event with this tool name, so the status is what tells them apart.
  const auto read = std::find_if(events.begin(), events.end(), [](const TraceEvent& event) {
    return event.tool == u"varnek_query_event_log" && event.status == TraceStatus::completed;
  });
  ASSERT_NE(read, events.end());
  EXPECT_EQ(read->operation, ActivityKind::eventLog);
  EXPECT_EQ(read->scope, u"Event log " + utf8ToUtf16(journal));
  EXPECT_TRUE(std::any_of(read->refs.begin(), read->refs.end(), [](const TraceRef& ref) {
    return ref.kind == u"eventLog" && ref.role == u"queried";
  }));
  // Results are pairs of text, so the count is compared as "3", the same figure the answer gave as
  // returnedCount.
  EXPECT_TRUE(std::find(read->results.begin(), read->results.end(),
                        std::pair<std::u16string, std::u16string>(u"events", u"3")) != read->results.end());
  const auto refused = std::find_if(events.begin(), events.end(), [](const TraceEvent& event) {
    return event.tool == u"varnek_query_event_log" && event.status == TraceStatus::denied;
  });
  ASSERT_NE(refused, events.end());
  EXPECT_EQ(refused->decision, AiAccessOutcome::OutsideInvestigationAccess);
}

}  // namespace
}  // namespace qv::app
