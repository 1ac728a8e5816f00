/*
 * Checks the status and window list tools, which report on the environment more than on records.
 * The tests fill environment_ by hand before the call, so the expected values are the ones set
 * here.
 */
#include "mcp/tools/records/RecordToolCalls.h"

namespace qv::mcp::detail {
namespace {

using StatusTools = test::RecordToolCalls;

TEST_F(StatusTools, WithoutAWindowStatusStillAnswersWithZeroCounts) {
  environment_.windowAvailable = false;
  environment_.note = u"No Varnek window is running";
  environment_.runtimeMode = u"Forensic";  // only exactly "forensic" has a note
  const ToolOutcome outcome = call("varnek_status", "{}", false);
  ASSERT_FALSE(outcome.isError());
  // Parsed by hand because answer() passes the workspace, and this call must go without one.
  const JsonNode status = test::parsedJson(utf8ToUtf16(outcome.answer));
  EXPECT_EQ(text(status, {u"connection", u"mode"}), u"standalone");
  EXPECT_EQ(text(status, {u"connection", u"window"}), u"false");
  EXPECT_EQ(text(status, {u"connection", u"note"}), u"No Varnek window is running");
  EXPECT_EQ(text(status, {u"sources", u"total"}), u"0");
  EXPECT_EQ(text(status, {u"searchSessions"}), u"0");
  EXPECT_EQ(text(status, {u"linkedWindows"}), u"0");
  // The unmatched mode leaves the note out altogether.
  EXPECT_EQ(JsonNode::findPath(&status, {u"runtime", u"note"}), nullptr);
  // 8388608 is 8 * 1024 * 1024, or 8 MiB.
  EXPECT_EQ(text(status, {u"limits", u"aroundReadBudgetBytes"}), u"8388608");
}

TEST_F(StatusTools, TakeNoArgumentsAndListAtMost64SourceNames) {
  EXPECT_EQ(call("varnek_status", R"({"verbose":true})").message, u"Unknown argument \"verbose\".");
  // An array is valid JSON but still refused, while the empty text below counts as no arguments.
  EXPECT_EQ(call("varnek_list_instances", "[]").message, u"The arguments must be a JSON object.");
  EXPECT_FALSE(call("varnek_status", "").isError());

  InvestigationEnvironment::WindowEntry entry;
  entry.role = u"primary";
  // Makes log0 to log69, six more than the list may show.
  for (int i = 0; i < 70; ++i) entry.sources.push_back(u"log" + asciiToUtf16(std::to_string(i)));
  entry.activeSourceKnown = true;
  // The active source is past the 64 listed names, so its name must be looked up in the full list,
  // not in the cut one.
  entry.activeSource = 69;
  environment_.windows = {entry};
  const JsonNode instances = answer("varnek_list_instances", "{}");
  const JsonNode& window = JsonNode::find(&instances, u"windows")->children.at(0);
  EXPECT_EQ(JsonNode::find(&window, u"sources")->children.size(), 64u);
  EXPECT_EQ(text(window, {u"activeSource"}), u"log69");
  EXPECT_EQ(text(window, {u"window"}), u"0");
  EXPECT_EQ(text(window, {u"contextAvailable"}), u"true");
}

}  // namespace
}  // namespace qv::mcp::detail
