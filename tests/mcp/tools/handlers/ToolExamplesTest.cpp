// Every example the tool table offers AI clients, run through its tool's handler: an example is a promise
// that the call is well formed, so none may be refused for its arguments. A tool this build does not
// answer says so, and the status tool and the server's instructions agree with the dispatch.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "jobs/joblist/JobList.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/server/JsonRpcError.h"
#include "mcp/tools/ToolSpec.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "search/service/SearchService.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

class ToolExamples : public test::ToolWorkspace {
 protected:
  ToolExamples() {
    jobs_.setSession(u"node-1", environment_.instanceId);
    environment_.jobs = &jobs_;
  }

  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    ToolStart start = callHandler(tool, arguments, environment_, workspace_.get());
    if (!start.pending) return std::move(start.outcome);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      workspace_->searchService().pump();
      workspace_->searchService().pumpAnalyses();
      const bool passed = PendingTool::Clock::now() >= start.pending->deadline();
      if (auto outcome = start.pending->poll(workspace_.get(), passed)) return std::move(*outcome);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << tool << " did not finish";
    return {};
  }

  JobList jobs_;
};

TEST_F(ToolExamples, EveryExampleOfTheTableAnswersWithoutAnArgumentRefusal) {
  openFile("app.log", "one error here\ntwo info\nthree error again\n");
  std::size_t examples = 0;
  for (const ToolSpec& tool : toolTable()) {
    const JsonNode schema = test::parsedJson(utf8ToUtf16(tool.inputSchema));
    const JsonNode* list = JsonNode::find(&schema, u"examples");
    if (!list) continue;
    for (const JsonNode& example : list->children) {
      ++examples;
      const std::u16string arguments =
          utf8ToUtf16(tool.inputSchema).substr(example.valueStart, example.valueEnd - example.valueStart);
      const ToolOutcome outcome = call(tool.name, toUtf8(arguments));
      SCOPED_TRACE(std::string(tool.name) + " " + toUtf8(arguments));
      if (!toolExists(tool.name)) {
        EXPECT_EQ(outcome.category, "unavailable");
        continue;
      }
      EXPECT_NE(outcome.category, "invalid_arguments") << toUtf8(outcome.message);
    }
  }
  EXPECT_GE(examples, 10u);
}

// A schema's "(default N)" is a promise too: the call that gives N answers as the call that leaves the
// argument out. Each case is a call whose answer the argument can change (long texts, many records,
// more groups than a small default keeps).
TEST_F(ToolExamples, EveryDocumentedDefaultIsTheOneTheToolUses) {
  std::string log;
  for (int i = 1; i <= 60; ++i) {
    log += "n=" + std::to_string(i) + " user=u" + std::to_string(i % 30) + " error " +
           std::string(static_cast<std::size_t>(i) * 40, 'x') + "\n";
  }
  const std::string source = toUtf8(sourceIdText(openFile("app.log", log).documentId));
  SearchRequest request;
  request.scope = SearchRequest::Scope::openSources;
  request.query.text = u"error";
  const std::uint64_t search = workspace_->searchService().startRequest(request).session;
  ASSERT_NE(search, 0u);
  while (workspace_->searchService().findSession(search)->isRunning()) workspace_->searchService().pump();
  const std::string searchId = std::to_string(search);
  const std::vector<std::pair<std::string_view, std::string>> calls = {
      {"varnek_get_records_around", R"("sourceId":")" + source + R"(","line":30)"},
      {"varnek_get_record", R"("sourceId":")" + source + R"(","line":60)"},
      {"varnek_list_sources", ""},
      {"varnek_get_search_results", R"("searchId":)" + searchId},
      {"varnek_get_search", R"("searchId":)" + searchId},
      {"varnek_aggregate",
       R"("searchId":)" + searchId +
           R"x(,"groupBy":[{"input":"text","extract":"regex","pattern":"user=(?<user>\\w+)","group":"user"}])x"},
  };
  // The number of an analysis is new for every call; the rest of its answer is what counts.
  const auto comparable = [](std::string answer) {
    const std::size_t at = answer.find("\"analysisId\":");
    if (at != std::string::npos) answer.erase(at, answer.find(',', at) + 1 - at);
    return answer;
  };
  // An aggregation still running when its wait ran out is read again until it ends: how far it got in
  // the time it was given is no part of what a default decides.
  const auto settled = [&](std::string_view name, ToolOutcome outcome) {
    while (name == "varnek_aggregate" && !outcome.isError() &&
           outcome.answer.find("\"state\":\"running\"") != std::string::npos) {
      const std::size_t at = outcome.answer.find("\"analysisId\":");
      if (at == std::string::npos) break;
      const std::size_t start = at + 13;
      const std::string number =
          outcome.answer.substr(start, outcome.answer.find_first_of(",}", start) - start);
      outcome = call(name, R"({"analysisId":)" + number + R"(,"waitMs":5000})");
    }
    return outcome;
  };
  std::size_t compared = 0;
  for (const auto& [name, base] : calls) {
    const ToolSpec* tool = findTool(name);
    ASSERT_NE(tool, nullptr) << name;
    const JsonNode schema = test::parsedJson(utf8ToUtf16(tool->inputSchema));
    const JsonNode* properties = JsonNode::find(&schema, u"properties");
    ASSERT_NE(properties, nullptr) << name;
    const ToolOutcome plain = settled(name, call(name, "{" + base + "}"));
    ASSERT_FALSE(plain.isError()) << name << ": " << toUtf8(plain.message);
    for (const JsonNode& property : properties->children) {
      const std::string description = toUtf8(JsonNode::textOf(JsonNode::find(&property, u"description")));
      const std::size_t at = description.find("(default ");
      if (at == std::string::npos) continue;
      std::string value = description.substr(at + 9);
      value = value.substr(0, value.find_first_of(";)"));
      if (value.empty() ||
          (value != "true" && value != "false" && value.find_first_not_of("0123456789") != std::string::npos))
        continue;
      const std::string arguments =
          "{" + base + (base.empty() ? "" : ",") + "\"" + toUtf8(property.key) + "\":" + value + "}";
      const ToolOutcome given = settled(name, call(name, arguments));
      SCOPED_TRACE(std::string(name) + " " + arguments);
      ASSERT_FALSE(given.isError()) << toUtf8(given.message);
      EXPECT_EQ(comparable(given.answer), comparable(plain.answer));
      ++compared;
    }
  }
  EXPECT_GE(compared, 15u);
}

TEST_F(ToolExamples, EveryToolOfTheTableAnswersAndStatusListsThemInTableOrder) {
  const ToolOutcome outcome = call("varnek_status", "{}");
  const JsonNode answer = test::parsedJson(utf8ToUtf16(outcome.answer));
  EXPECT_EQ(JsonNode::find(&answer, u"unavailableTools"), nullptr);
  const JsonNode* tools = JsonNode::find(&answer, u"tools");
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->children.size(), toolTable().size());
  for (std::size_t i = 0; i < toolTable().size(); ++i) {
    EXPECT_EQ(tools->children[i].text, utf8ToUtf16(toolTable()[i].name));
    EXPECT_TRUE(toolExists(toolTable()[i].name)) << toolTable()[i].name;
  }
  EXPECT_FALSE(toolExists("varnek_no_such_tool"));
  EXPECT_NE(serverInstructions().find("varnek_status"), std::string_view::npos);
}

}  // namespace
}  // namespace qv::mcp::detail
