/*
 * Runs a bridge that hands a tool call from one thread to the thread of the window and brings the
 * answer back. callTool blocks its caller until the queued command's answer is set or the wait
 * runs out, so the first test calls it from a second thread while the test thread plays the window
 * through takePending. The second test takes the calls that end without an answer: arguments that
 * are too large, a silent window and a stopped bridge.
 */
#include "app/mcphttp/McpHttpBridge.h"

#include <QObject>

#include <gtest/gtest.h>

#include <thread>

#include "core/text/utf/Utf.h"
#include "mcp/answer/WindowAnswer.h"
#include "mcp/tools/ToolSpec.h"

namespace qv::app {
namespace {

const mcp::ToolSpec& statusTool() {
  const mcp::ToolSpec* tool = mcp::findTool("varnek_status");
  EXPECT_NE(tool, nullptr);
  return *tool;
}

constexpr const char* kSource = R"({"nodeId":"n","instanceId":"i","role":"primary"})";

mcp::SourceRecord sourceRecord() {
  mcp::SourceRecord record;
  record.nodeId = u"n";
  record.instanceId = u"i";
  record.role = u"linked";
  return record;
}

TEST(McpHttpBridgeTest, CarriesACallToTheWindowAndItsAnswerBackWithTheSource) {
  QObject window;
  McpHttpBridge bridge(&window);
  bridge.setSourceDescription(sourceRecord());
  bridge.setRoleName(u"primary");
  mcp::ToolOutcome outcome;
  std::thread caller([&] { outcome = bridge.callTool(statusTool(), "{}", u"s-0123456789ab", u"client"); });
  // The caller thread may not have queued its call yet, so the queue is polled until a command
  // turns up.
  std::vector<IpcCommand> queued;
  while (queued.empty()) queued = bridge.takePending();
  ASSERT_EQ(queued.size(), 1u);
  const IpcCommand& call = queued[0];
  EXPECT_EQ(call.kind, IpcKind::ToolCall);
  EXPECT_EQ(call.queryName, utf8ToUtf16(statusTool().shortId));
  EXPECT_EQ(call.queryArguments, "");  // "{}" travels as nothing
  EXPECT_TRUE(call.viaHttp);
  EXPECT_EQ(call.httpClient, u"s-0123456789ab");
  EXPECT_EQ(call.httpClientDetail, u"client");
  call.answer->set(mcp::writeWindowAnswer(mcp::setToolResult(R"({"state":"ready"})")));
  caller.join();
  // outcome is written on the caller's thread and may be read only after the join.
  EXPECT_FALSE(outcome.isError());
  // The role comes from setRoleName ("primary"), not from the record's own "linked", and the
  // source is put before the tool's members.
  EXPECT_EQ(outcome.answer, std::string(R"({"source":)") + kSource + R"(,"state":"ready"})");
}

TEST(McpHttpBridgeTest, RefusesLargeArgumentsAWindowThatDoesNotAnswerAndCallsAfterStop) {
  QObject window;
  McpHttpBridge bridge(&window, std::chrono::milliseconds(50));
  bridge.setSourceDescription(sourceRecord());
  bridge.setRoleName(u"primary");
  // 65'537 is 64 KiB plus one byte. The refusal still carries the source.
  mcp::ToolOutcome outcome = bridge.callTool(statusTool(), std::string(65'537, ' '), {}, {});
  EXPECT_EQ(outcome.category, "invalid_arguments");
  EXPECT_EQ(outcome.message, u"The arguments are too large.");
  EXPECT_EQ(outcome.source, kSource);

  outcome = bridge.callTool(statusTool(), R"({"a":1})", {}, {});
  EXPECT_EQ(outcome.category, "busy");
  // A call that timed out stays in the queue, so the window can still pick it up.
  const std::vector<IpcCommand> late = bridge.takePending();
  ASSERT_EQ(late.size(), 1u);
  EXPECT_TRUE(late[0].answer->isAbandoned());  // the window's late answer goes nowhere

  bridge.stop(u"MCP over HTTP stopped.");
  outcome = bridge.callTool(statusTool(), "{}", {}, {});
  EXPECT_EQ(outcome.category, "unavailable");
  EXPECT_EQ(outcome.message, u"MCP over HTTP is stopping.");
}

}  // namespace
}  // namespace qv::app
