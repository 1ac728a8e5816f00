// Tool calls of AI clients reach the main window over the request socket, as the relay sends them, and
// come back as answer texts that name the window; the tools that open files and save searches change the
// window the user sees.

#include <sys/stat.h>
#include <QRect>

#include <filesystem>
#include <future>

#include "ai/access/AiAccessRuleList.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ActiveChart.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpWindow.h"
#include "app/frame/support/ShownFrame.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/metrics/IDroppedMetrics.h"
#include "app/searches/ISavedSearches.h"
#include "app/searches/SearchesComponent.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/views/metrics/CMetricsView.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "ipc/dispatch/IToolCallRequests.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "mcp/answer/WindowAnswer.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "support/files/JournalFiles.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using test::callOverSocket;
using test::McpWindow;
using test::memberAt;

// Sends tool calls to a shown window through its request socket and compares the outcomes with the
// frame's own state. McpWindow supplies the folder, the coordinator and the frame, and
// callOverSocket returns a ToolOutcome holding either an answer, whose members memberAt reads as
// text, or an error category and message. Files that the window needs at its start are written
// before start(), while access settings are changed on the running frame before the call that
// needs them. The test of a standalone window is the exception: it hands its command straight to
// the frame.
TEST(FrameMcpCalls, TheMainWindowAnswersToolCallsOnlyWithAiAccessOn) {
  McpWindow window(u"VarnekMcpCallsTest");
  ASSERT_TRUE(window.start());
  test::TempFolder& folder = window.folder;
  InstanceCoordinator& coordinator = window.coordinator;
  std::unique_ptr<CMainFrame>& frame = window.frame;
  test::openFileInFrame(*frame, folder.write("app.log", "2024-03-11T08:00:00Z INFO one\n"));

  const mcp::ToolOutcome off = callOverSocket(coordinator, u"status");
  EXPECT_EQ(off.category, "access_off");
  EXPECT_EQ(off.message,
            u"AI access to the Varnek window is off. The user can allow it in Varnek: Tools > Allow AI "
            u"Access (MCP).");
  // Even a refusal carries the source part, so a client can tell which window turned it down.
  EXPECT_NE(off.source.find(R"("role":"primary")"), std::string::npos) << off.source;

  // Changed on the running window: the very next call must see it without a restart.
  frame->settings().mcp.allowWindow = true;
  const mcp::ToolOutcome status = callOverSocket(coordinator, u"status");
  ASSERT_FALSE(status.isError()) << utf16ToUtf8(status.message);
  // Compares the beginning of the text, so the order matters here: the source comes first in the
  // answer.
  EXPECT_TRUE(status.answer.starts_with(R"({"source":{"nodeId":")")) << status.answer.substr(0, 80);
  EXPECT_EQ(memberAt(status.answer, {u"source", u"instanceName"}), u"Window 1");
  EXPECT_EQ(memberAt(status.answer, {u"connection", u"mode"}), u"gui");
  EXPECT_EQ(memberAt(status.answer, {u"broker", u"transport"}), u"stdio");
  EXPECT_EQ(memberAt(status.answer, {u"sources", u"files"}), u"1");

  const mcp::ToolOutcome instances = callOverSocket(coordinator, u"instances");
  EXPECT_NE(instances.answer.find(R"("sources":["app.log"],"activeSource":"app.log")"), std::string::npos)
      << instances.answer;

  // An argument the tool does not know is refused by name, not silently ignored.
  EXPECT_EQ(callOverSocket(coordinator, u"status", R"({"verbose":true})").message,
            u"Unknown argument \"verbose\".");
  // An unknown tool name still gets a proper answer with a category, so a client newer or older
  // than the window is not left waiting.
  const mcp::ToolOutcome unknown = callOverSocket(coordinator, u"tool_of_another_version");
  EXPECT_EQ(unknown.category, "invalid_arguments");
  EXPECT_EQ(unknown.message, u"Varnek does not answer that question (a tool of another version).");
}

TEST(FrameMcpCalls, AnAiClientsSearchRunsInTheWindowAndIsListedThere) {
  McpWindow window(u"VarnekMcpSearchTest");
  ASSERT_TRUE(window.start());
  test::TempFolder& folder = window.folder;
  InstanceCoordinator& coordinator = window.coordinator;
  std::unique_ptr<CMainFrame>& frame = window.frame;
  frame->settings().mcp.allowWindow = true;
  // Two of the three lines contain the searched text, which gives the two matches expected below.
  // The limit of 5 results is higher, so the returned count is 2 as well.
  test::openFileInFrame(*frame, folder.write("app.log", "one error\ntwo ok\nthree error\n"));

  // The window waits for the search (a pending call) and answers once it has finished.
  mcp::ToolOutcome found = callOverSocket(
      coordinator, u"search",
      R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"text":"error"}},"waitMs":5000,"maxResults":5})");
  ASSERT_FALSE(found.isError()) << utf16ToUtf8(found.message);
  // A loaded machine may need more than one wait: ask again while it runs, as a client does.
  for (int ask = 0; ask < 60 && memberAt(found.answer, {u"state"}) == u"running"; ++ask) {
    // The id goes into the arguments without quotes, as a JSON number, although memberAt hands it
    // over as text. With 60 rounds of up to 5 seconds the loop lasts about five minutes at most.
    // If the search is still running then, the check of the state below fails.
    found = callOverSocket(coordinator, u"search_get",
                           R"({"searchId":)" + utf16ToUtf8(memberAt(found.answer, {u"searchId"})) +
                               R"(,"waitMs":5000,"maxResults":5})");
    ASSERT_FALSE(found.isError()) << utf16ToUtf8(found.message);
  }
  EXPECT_EQ(memberAt(found.answer, {u"state"}), u"completed");
  EXPECT_EQ(memberAt(found.answer, {u"counts", u"matches"}), u"2");
  EXPECT_EQ(memberAt(found.answer, {u"returnedCount"}), u"2");
  const std::u16string number = memberAt(found.answer, {u"searchId"});
  // The id a client gets is the id of the window's own search session, so the search can be found
  // in the workspace and not just in the answer.
  ASSERT_TRUE(frame->workspace()->searchService().findSession(std::stoull(utf16ToUtf8(number))));
}

TEST(FrameMcpCalls, AWindowThatIsNotTheMainOneRefusesOverHttpAndStdio) {
  test::TempFolder folder;
  WindowStartRequest start;
  auto frame = test::makeShownFrame(start, folder);
  ASSERT_TRUE(frame);
  // Access is switched on so that the refusal can come only from the window's role and not from
  // the setting.
  frame->settings().mcp.allowWindow = true;
  IpcCommand call;
  call.kind = IpcKind::ToolCall;
  call.queryName = u"status";
  // The answer object is shared between the caller and the command, and it has to be set before
  // the call because the refusal is written into it.
  call.answer = std::make_shared<IpcAnswer>();
  test::peerOf<IToolCallRequests>(*frame).answerIpcQuery(call);
  std::string text;
  // A wait of zero succeeds only if the answer is already there, so the refusal must be given
  // before answerIpcQuery returns.
  ASSERT_TRUE(call.answer->waitFor(std::chrono::milliseconds(0), text));
  const mcp::ToolOutcome refused = mcp::parseWindowAnswer(text);
  EXPECT_EQ(refused.category, "unavailable");
  EXPECT_EQ(refused.message, u"Only the main Varnek window answers AI clients.");
  EXPECT_NE(refused.source.find(R"("role":"standalone")"), std::string::npos);
}

TEST(FrameMcpCalls, AnAllowedFileOpensAsATabAndASavedSearchIsToldToTheUser) {
  McpWindow window(u"VarnekMcpFilesTest");
  ASSERT_TRUE(window.start());
  test::TempFolder& folder = window.folder;
  InstanceCoordinator& coordinator = window.coordinator;
  std::unique_ptr<CMainFrame>& frame = window.frame;
  std::filesystem::create_directories(folder.path("logs"));
  frame->settings().mcp.allowWindow = true;
  // Saving a search has a permission of its own beside the general access to the window.
  frame->settings().mcp.allowSearchSave = true;
  AiAccessRule rule;
  rule.id = u"root-1";
  // The rule names the folder and not the file; the log written below lies inside it and is
  // covered that way.
  rule.path = folder.wide("logs");
  storeAiAccessRules(frame->settings(), {rule});
  const std::string log = folder.write("logs/app.log", "one timed out\ntwo ok\n");

  // Later checks compare with this count, so documents the window may already have do not matter.
  const std::size_t tabsBefore = frame->workspace()->fileDocumentIds().size();
  // The path is put between the quotes as it is, which works only for paths that need no JSON
  // escaping.
  const mcp::ToolOutcome opened = callOverSocket(coordinator, u"open_source", R"({"path":")" + log + "\"}");
  ASSERT_FALSE(opened.isError()) << toUtf8(opened.message);
  EXPECT_EQ(memberAt(opened.answer, {u"alreadyOpen"}), u"false");
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), tabsBefore + 1);
  // Opening the same path again must lead back to the first tab: the source id is the same and the
  // number of tabs does not grow.
  const mcp::ToolOutcome again = callOverSocket(coordinator, u"open_source", R"({"path":")" + log + "\"}");
  EXPECT_EQ(memberAt(again.answer, {u"sourceId"}), memberAt(opened.answer, {u"sourceId"}));
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), tabsBefore + 1);

  const mcp::ToolOutcome saved = callOverSocket(
      coordinator, u"saved_save",
      R"({"name":"Timeouts","definition":{"sources":[{"kind":"open"}],"predicate":{"text":"timed out"}}})");
  ASSERT_FALSE(saved.isError()) << toUtf8(saved.message);
  ASSERT_NE(test::peerOf<app::ISavedSearches>(*frame).savedSearches(), nullptr);
  // Looks the search up in the window's own store by the id from the answer, which shows that it
  // was really saved there.
  EXPECT_NE(test::peerOf<app::ISavedSearches>(*frame).savedSearches()->findById(
                memberAt(saved.answer, {u"savedSearchId"})),
            nullptr);
  // The user learns of the change from the status bar. A newly saved search starts at version 1.
  EXPECT_EQ(frame->components().status_->statusText(),
            u"An AI client saved the Saved Search \"Timeouts\" (version 1).");
}

// An event log an AI client opens: a tab of its own, reading the asked history under the asked filter,
// not following new events; asked again, the same tab.
TEST(FrameMcpCalls, AnAllowedJournalFileOpensAsAnEventTabThatDoesNotFollow) {
  McpWindow window(u"VarnekMcpEventsTest");
  ASSERT_TRUE(window.start());
  std::unique_ptr<CMainFrame>& frame = window.frame;
  std::filesystem::create_directories(window.folder.path("logs"));
  const std::string journal = window.folder.path("logs/app.journal");
  std::vector<test::JournalTestEntry> entries;
  // Entries 3, 6 and 9 get syslog priority 3 (error) and the others 6 (informational). Asking for
  // the last 2 errors must therefore give entries 6 and 9 and leave out 3.
  for (int n = 1; n <= 9; ++n)
    entries.push_back({"app", n % 3 == 0 ? 3 : 6, "entry " + std::to_string(n), 42});
  // Skips the test where the journal file cannot be made, since that says nothing about the
  // window.
  if (!test::writeJournalFile(journal, entries)) GTEST_SKIP() << "systemd-journal-remote is not installed";
  frame->settings().mcp.allowWindow = true;
  AiAccessRule rule;
  rule.id = u"root-1";
  rule.path = window.folder.wide("logs");
  storeAiAccessRules(frame->settings(), {rule});

  // Kept in a variable because the second call must ask for exactly the same file, levels and
  // history to be given the same tab.
  const std::string arguments = R"({"channel":")" + journal + R"(","levels":["error"],"lastEvents":2})";
  const mcp::ToolOutcome opened = callOverSocket(window.coordinator, u"open_source", arguments);
  ASSERT_FALSE(opened.isError()) << toUtf8(opened.message);
  // The answer names the access rule that allowed the file.
  EXPECT_EQ(memberAt(opened.answer, {u"rootId"}), u"root-1");
  ASSERT_EQ(frame->workspace()->eventDocumentIds().size(), 1u);
  const std::uint32_t document = frame->workspace()->eventDocumentIds().front();
  EventLogSession* session = frame->workspace()->findEntry(document);
  ASSERT_NE(session, nullptr);
  // The new tab is also brought to the front.
  EXPECT_EQ(frame->workspace()->activeView()->documentId, document);
  // The rows are counted only after the session has reached History, the state in which its
  // reading has ended; before that, the count could still be growing.
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->state() == EventLogState::History; }))
      << toUtf8(session->stateText());
  // The newest two errors of the three and nothing else; the tab reads its history and stops there.
  ASSERT_EQ(session->rows()->count(), 2u);
  // Messages are rendered after the rows arrive.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return !session->rows()->row(0).messagePending() && !session->rows()->row(1).messagePending();
  }));
  // Rows run from older to newer, so the newest entry is the last one.
  EXPECT_EQ(session->rows()->row(0).message, u"entry 6");
  EXPECT_EQ(session->rows()->row(1).message, u"entry 9");

  const mcp::ToolOutcome again = callOverSocket(window.coordinator, u"open_source", arguments);
  EXPECT_EQ(memberAt(again.answer, {u"alreadyOpen"}), u"true");
  EXPECT_EQ(memberAt(again.answer, {u"sourceId"}), memberAt(opened.answer, {u"sourceId"}));
  EXPECT_EQ(frame->workspace()->eventDocumentIds().size(), 1u);
}

// The record tools through the real window: the current context follows the caret the user moves with
// the keys, and the records around it are the file's.
TEST(FrameRecordTools, TheCurrentContextFollowsTheCaretTheUserMoves) {
  McpWindow window(u"VarnekRecordToolsTest");
  ASSERT_TRUE(window.start());
  test::TempFolder& folder = window.folder;
  InstanceCoordinator& coordinator = window.coordinator;
  std::unique_ptr<CMainFrame>& frame = window.frame;
  frame->settings().mcp.allowWindow = true;
  test::openFileInFrame(*frame, folder.write("app.log", "alpha line\nbeta line\ngamma line\ndelta line\n"));
  // The pointer is kept for the whole test, and its caret is read anew on each pass of the wait
  // below.
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  CTailView* tail = frame->findTailViewOf(view->viewId);
  ASSERT_NE(tail, nullptr);

  tail->setFocus();
  QTest::keyClick(tail, Qt::Key_Down);
  QTest::keyClick(tail, Qt::Key_Down);
  // The line number is told once the line index has reached the caret.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const Result<CaretPosition> caret = frame->activeDocument()->caretPosition(view->caret);
    return caret && caret->lineNumberKnown;
  }));
  const mcp::ToolOutcome context = callOverSocket(coordinator, u"context", "{}");
  ASSERT_FALSE(context.isError()) << toUtf8(context.message);
  // Parsed once here, as two members are read from the same answer.
  const JsonParseResult parsed = parseJson(utf8ToUtf16(context.answer), kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"record", u"text"}), u"gamma line");
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"position", u"line"}), u"3");

  const mcp::ToolOutcome around = callOverSocket(coordinator, u"around", R"({"before":1,"after":1})");
  ASSERT_FALSE(around.isError()) << toUtf8(around.message);
  EXPECT_NE(around.answer.find(R"("text":"beta line")"), std::string::npos);
  EXPECT_NE(around.answer.find(R"("text":"delta line")"), std::string::npos);
  // With one record before and one after gamma, the answer reaches from beta to delta. Alpha is
  // two records away, so its absence proves that the limit is kept.
  EXPECT_EQ(around.answer.find(R"("text":"alpha line")"), std::string::npos);
}

// The metric members through the real window: the series the user clicks in a chart is the one the
// current context describes, and the source list carries the chart's series.
TEST(FrameRecordTools, TheSelectedSeriesIsTheOneTheUserClickedInTheChart) {
  McpWindow window(u"VarnekMetricContextTest");
  ASSERT_TRUE(window.start());
  InstanceCoordinator& coordinator = window.coordinator;
  std::unique_ptr<CMainFrame>& frame = window.frame;
  frame->settings().mcp.allowWindow = true;
  const MetricSet host = hostBasicsSet();
  // Opens the built-in host set in a metrics view through the frame's own interface, so the chart
  // has several series to click.
  test::peerOf<IDroppedMetrics>(*frame).openMetricsViewFor(host.name, host.metrics, 1000);
  CMetricsView* chart = nullptr;
  // The condition also assigns chart, which stays null until a chart is the active view. The null
  // test comes first, so isVisible() is called only on a real one.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return (chart = test::activeChartOf(*frame)) != nullptr && chart->isVisible(); }));
  // Each pass paints the chart with grab() before counting its lanes, so the wait does not depend
  // on a paint event arriving. Two lanes are needed because the click below goes to the one at
  // index 1.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    (void)chart->grab();
    return chart->lanes().size() >= 2;
  }));
  const QRectF plot = chart->plotRect();
  // Aims at the middle of the plot from left to right and at the middle of the second lane from
  // top to bottom, well away from the lane's borders.
  QTest::mouseClick(
      chart->viewport(), Qt::LeftButton, {},
      QPoint(static_cast<int>(plot.center().x()), static_cast<int>(chart->lanes()[1].rect.center().y())));
  const ViewState* view = frame->workspace()->activeView();
  // The selection is optional and is empty until a series is chosen. It must be checked before it
  // is used as an index into the document's metrics.
  ASSERT_TRUE(view != nullptr && view->metrics.selected.has_value());
  const MetricsDocument* document = frame->workspace()->documentById(view->documentId);
  ASSERT_NE(document, nullptr);
  const MetricDefinition& clicked = document->metrics().at(*view->metrics.selected);

  const mcp::ToolOutcome context = callOverSocket(coordinator, u"context", "{}");
  ASSERT_FALSE(context.isError()) << toUtf8(context.message);
  EXPECT_EQ(memberAt(context.answer, {u"contextKind"}), u"metrics");
  // The metric id told to the client is the definition's key, so it can be compared directly with
  // the document.
  EXPECT_EQ(memberAt(context.answer, {u"selectedSeries", u"metricId"}), clicked.key);
  EXPECT_EQ(memberAt(context.answer, {u"selectedSeries", u"counter"}), clicked.counter);

  const mcp::ToolOutcome sources = callOverSocket(coordinator, u"sources", R"({"kinds":["metrics"]})");
  ASSERT_FALSE(sources.isError()) << toUtf8(sources.message);
  // The count in the source list covers all the metrics of the document and not just the clicked
  // one.
  EXPECT_NE(sources.answer.find(R"("metricCount":)" + std::to_string(document->metrics().size())),
            std::string::npos);
  EXPECT_NE(sources.answer.find(R"("counter":")" + toUtf8(clicked.counter) + "\""), std::string::npos);
}

// The user's AI Data Protection rules from the data folder reach what a client gets over the socket: a
// literal of theirs is masked beside the built-in password rule, and a rules file that cannot be used
// refuses every answer until the user fixes it.
TEST(FrameMcpCalls, TheUsersDataProtectionRulesMaskAnswersOrRefuseThemWhenUnusable) {
  // Holds one value for each kind of rule: the user's literal is to mask the owner and the
  // built-in rule the password. The other words must come through unchanged.
  const std::string line = "owner=Acme Holdings password=hunter22 done\n";
  {
    // This window lives in a block of its own, so it is gone before the second one starts with a
    // different rules file.
    McpWindow window(u"VarnekProtectionRulesTest");
    // Written before start(), so that the rules are in the data folder when the window comes up.
    // The pattern is in lower case while the log has capitals, so the match must ignore case.
    window.folder.write("data/ai-data-protection.json",
                        R"({"kind":"varnek.aiDataProtection","schemaVersion":1,"rules":[)"
                        R"({"id":"acme","name":"Customer","kind":"literal","pattern":"acme holdings"}]})");
    ASSERT_TRUE(window.start());
    window.frame->settings().mcp.allowWindow = true;
    test::openFileInFrame(*window.frame, window.folder.write("app.log", line));
    const ViewState* view = window.frame->workspace()->activeView();
    ASSERT_NE(view, nullptr);
    // The context describes the record at the caret, so the call waits until the caret's line
    // number is known.
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const Result<CaretPosition> caret = window.frame->activeDocument()->caretPosition(view->caret);
      return caret && caret->lineNumberKnown;
    }));
    const mcp::ToolOutcome context = callOverSocket(window.coordinator, u"context", "{}");
    ASSERT_FALSE(context.isError()) << toUtf8(context.message);
    EXPECT_EQ(memberAt(context.answer, {u"record", u"text"}), u"owner=*** password=*** done");
  }
  McpWindow window(u"VarnekBrokenProtectionTest");
  // The same file kind with schema version 2 instead of 1 cannot be used. Its empty list of rules
  // must not be taken for a wish to mask nothing.
  window.folder.write("data/ai-data-protection.json",
                      R"({"kind":"varnek.aiDataProtection","schemaVersion":2,"rules":[]})");
  ASSERT_TRUE(window.start());
  window.frame->settings().mcp.allowWindow = true;
  // Access is on and a log is open, as in the first half, so the rules file is the only reason
  // left for the refusal.
  test::openFileInFrame(*window.frame, window.folder.write("app.log", line));
  const mcp::ToolOutcome refused = callOverSocket(window.coordinator, u"context", "{}");
  // The category differs from the access_off of a window whose access is switched off, so a client
  // can tell the two cases apart.
  EXPECT_EQ(refused.category, "unavailable");
  EXPECT_EQ(
      refused.message,
      u"Varnek answers AI clients only with the user's AI Data Protection rules, and they cannot be used "
      u"now - the user can fix them in Varnek (Tools > AI Data Protection...).");
}

}  // namespace
}  // namespace qv::app
