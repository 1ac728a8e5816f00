#include "mcp/run/ToolRunner.h"

#include <gtest/gtest.h>

#include "ai/protection/AiDataProtection.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/tools/blocks/ProtectedCut.h"

namespace qv::mcp {
namespace {

// Finishes after a number of polls with a fixed outcome.
class CountdownPending : public PendingTool {
 public:
  CountdownPending(std::uint32_t budgetMs, int polls, ToolOutcome outcome)
      : PendingTool(budgetMs), polls_(polls), outcome_(std::move(outcome)) {}
  std::optional<ToolOutcome> poll(Workspace*, bool) override {
    if (--polls_ > 0) return std::nullopt;
    return outcome_;
  }
  void cancel() override { cancelled = true; }
  bool cancelled = false;

 private:
  int polls_;
  ToolOutcome outcome_;
};

TEST(ToolRunnerTest, RefusesCallsTheWindowMayNotAnswerFirstMatchFirst) {
  struct Case {
    ToolAvailability facts;
    const char* category;
  };
  const Case cases[] = {
      {{false, false, false, false}, "invalid_arguments"},
      {{true, false, false, false}, "unavailable"},
      {{true, true, false, true}, "unavailable"},
      {{true, true, true, false}, "access_off"},
  };
  for (const Case& c : cases) {
    const auto refusal = checkToolAvailable(c.facts);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->category, c.category);
  }
  EXPECT_EQ(checkToolAvailable({true, false, true, true})->message,
            u"Only the main Varnek window answers AI clients.");
  EXPECT_EQ(checkToolAvailable({true, true, false, true})->message,
            u"MCP over HTTP is off in Varnek (Settings > AI Access).");
  EXPECT_FALSE(checkToolAvailable({true, true, true, true}));
}

TEST(ToolRunnerTest, BudgetsAnswersAtTheirLimit) {
  std::string answer = R"({"t":")";
  answer.append(kResponseBudgetBytes - answer.size() - 2, 'x');
  answer += "\"}";
  EXPECT_FALSE(applyResponseBudget(setToolResult(answer)).isError());
  answer.insert(6, "x");
  const ToolOutcome tooLarge = applyResponseBudget(setToolResult(answer));
  EXPECT_EQ(tooLarge.category, "response_too_large");
  EXPECT_EQ(tooLarge.message, u"The answer would be too large - ask for less (smaller limits).");
}

TEST(ToolRunnerTest, MasksSecretsInAnswersAndRefusalsAndNotesWhatChanged) {
  const auto protection = builtinProtectionRules();
  ASSERT_TRUE(protection);
  const ToolOutcome answer = protectAnswer(setToolResult(R"({"password":"hunter2","n":1})"), *protection);
  EXPECT_EQ(answer.answer.find("hunter2"), std::string::npos) << answer.answer;
  EXPECT_NE(answer.answer.find(R"("n":1)"), std::string::npos);
  EXPECT_TRUE(answer.protectionNote.starts_with(u"1 value protected ("))
      << utf16ToUtf8(answer.protectionNote);

  const ToolOutcome broken = protectAnswer(setToolResult("{not json"), *protection);
  EXPECT_EQ(broken.category, "internal");
  EXPECT_EQ(broken.message, u"Varnek withheld this answer: it could not check it for secrets.");
  EXPECT_TRUE(broken.answer.empty());
}

TEST(ToolRunnerTest, AnAnswerIsMaskedOnceAndEachSecretCountedOnce) {
  const auto protection = builtinProtectionRules();
  ASSERT_TRUE(protection);
  const auto answer = makeAnswerProtection(protection);
  std::string json;
  {
    // The handler cuts the record's text and writes a parsed field that split the line.
    const AnswerProtectionScope scope(answer);
    bool shortened = false;
    const std::u16string text =
        protectedPrefix(u"GET /x Authorization: Bearer abcdefghijklmnop1234 from 10.0.0.1", 4096, shortened);
    noteSourceText(u"url https://bob:s3cr3tpw@example.com/x");
    json = R"({"text":")" + utf16ToUtf8(text) +
           R"(","fields":[{"name":"auth","value":"abcdefghijklmnop1234"},)"
           R"({"name":"url https","value":"//bob:s3cr3tpw@example.com/x"}]})";
  }
  const ToolOutcome masked = protectAnswer(setToolResult(json), *protection, *answer);
  EXPECT_EQ(
      masked.answer,
      R"({"text":"GET /x Authorization: Bearer *** from 10.0.0.1","fields":[{"name":"auth","value":"***"},)"
      R"({"name":"url https","value":"//bob:***@example.com/x"}]})");
  EXPECT_EQ(masked.protectionNote,
            u"2 values protected (Authorization header credentials 1, Passwords in URLs 1)");
}

TEST(ToolRunnerTest, StatusAnswersWithoutAWindowAndRefusesArguments) {
  InvestigationEnvironment environment;
  environment.role = u"standalone";
  environment.note = u"No window.";
  const ToolStart start = runTool("varnek_status", "", environment, nullptr);
  ASSERT_FALSE(start.pending);
  ASSERT_FALSE(start.outcome.isError()) << utf16ToUtf8(start.outcome.message);
  const JsonParseResult parsed = parseJson(utf8ToUtf16(start.outcome.answer), kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"connection", u"mode"}), u"standalone");
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"connection", u"note"}), u"No window.");
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"sources", u"total"}), u"0");
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"linkedWindows"}), u"0");
  EXPECT_EQ(JsonNode::findPath(&*parsed.node, {u"tools"})->children.size(), 63u);
  EXPECT_EQ(JsonNode::findPath(&*parsed.node, {u"runtime", u"note"}), nullptr);

  const ToolStart refused = runTool("varnek_status", R"({"verbose":true})", environment, nullptr);
  EXPECT_EQ(refused.outcome.category, "invalid_arguments");
  EXPECT_EQ(refused.outcome.message, u"Unknown argument \"verbose\".");

  const ToolStart later = runTool("varnek_search", R"({"definition":{}})", environment, nullptr);
  EXPECT_EQ(later.outcome.category, "unavailable");
}

TEST(ToolRunnerTest, ListsInstancesWithTheirSourcesCutTo64) {
  InvestigationEnvironment environment;
  environment.instanceId = u"main";
  environment.role = u"primary";
  InvestigationEnvironment::WindowEntry entry;
  entry.instanceId = u"main";
  entry.role = u"primary";
  entry.window = 1;
  for (int i = 0; i < 70; ++i) entry.sources.push_back(u"log" + asciiToUtf16(std::to_string(i)));
  entry.activeSourceKnown = true;
  entry.activeSource = 69;
  environment.windows.push_back(entry);
  const ToolStart start = runTool("varnek_list_instances", "{}", environment, nullptr);
  const JsonParseResult parsed = parseJson(utf8ToUtf16(start.outcome.answer), kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  const JsonNode& window = JsonNode::findPath(&*parsed.node, {u"windows"})->children.at(0);
  EXPECT_EQ(JsonNode::find(&window, u"sources")->children.size(), 64u);
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&window, u"activeSource")), u"log69");
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"count"}), u"1");
}

TEST(ToolRunnerTest, PendingToolsAnswerWhenDoneOrBusyAtTheirDeadline) {
  CountdownPending done(10'000, 2, setToolResult("{}"));
  EXPECT_FALSE(pollPendingTool(done, nullptr, false));
  EXPECT_EQ(pollPendingTool(done, nullptr, false)->answer, "{}");

  CountdownPending slow(0, 5, setToolResult("{}"));
  const auto busy = pollPendingTool(slow, nullptr, true);
  EXPECT_EQ(busy->category, "busy");
  EXPECT_EQ(busy->message, u"Varnek did not finish in time - ask again.");

  std::string big = R"({"t":")" + std::string(kResponseBudgetBytes, 'x') + "\"}";
  auto inner = std::make_unique<CountdownPending>(10'000, 1, setToolResult(big));
  CountdownPending* raw = inner.get();
  ProtectedPending wrapped(std::move(inner), builtinProtectionRules());
  EXPECT_GT(wrapped.deadline(), PendingTool::Clock::now());
  EXPECT_EQ(pollPendingTool(wrapped, nullptr, false)->category, "response_too_large");
  wrapped.cancel();
  EXPECT_TRUE(raw->cancelled);
}

}  // namespace
}  // namespace qv::mcp
