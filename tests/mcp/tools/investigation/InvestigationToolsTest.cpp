#include <gtest/gtest.h>

#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TraceFixtures.h"
#include "core/files/PersistenceBroker.h"
#include "core/text/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "support/files/TempFolder.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

class InvestigationTools : public ::testing::Test {
 protected:
  InvestigationTools() {
    service_ = std::make_unique<InvestigationTraceService>(
        InvestigationTraceService::Config{}, std::make_shared<PersistenceBroker>(folder_.wide(), false),
        nullptr, [this] { return now_; });
    environment_.traceService = service_.get();
    environment_.investigationId = service_->findOrStartInvestigation(client_, false, {});
    environment_.startInvestigation = [this](std::u16string_view title) {
      return service_->findOrStartInvestigation(client_, true, title);
    };
  }

  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    return callHandler(tool, arguments, environment_, nullptr).outcome;
  }

  test::TempFolder folder_;
  std::int64_t now_ = test::kTraceEpoch;
  TraceOrigin client_ = test::stdioOrigin(42);
  std::unique_ptr<InvestigationTraceService> service_;
  InvestigationEnvironment environment_;
};

TEST_F(InvestigationTools, AClientReadsItsOwnEventsWithoutTheDenyRuleThatRefusedOne) {
  for (int n = 0; n < 3; ++n) {
    TraceEvent event = test::tracedCall(environment_.investigationId, now_ + n, u"varnek_search");
    if (n == 2) {
      event.status = TraceStatus::denied;
      event.decision = AiAccessOutcome::ExplicitDeny;
      event.decisionDetail = u"rule deny-7 refused /secret";
      event.results = {{u"access policy rule", u"deny-7"}, {u"matches", u"4"}};
    }
    service_->record(event);
  }
  const ToolOutcome outcome = call("varnek_get_investigation", R"({"maxEvents":2})");
  ASSERT_FALSE(outcome.isError()) << toUtf8(outcome.message);
  const JsonNode answer = test::parsedJson(utf8ToUtf16(outcome.answer));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"recording"}), u"memoryOnly");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"events"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"returned"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"transport"}), u"stdio");
  const JsonNode* recent = JsonNode::find(&answer, u"recent");
  ASSERT_EQ(recent->children.size(), 2u);
  const JsonNode& denied = recent->children[1];
  EXPECT_EQ(JsonNode::textAt(&denied, {u"decision"}), u"outsideInvestigationAccess");
  EXPECT_EQ(JsonNode::find(&denied, u"decisionDetail"), nullptr);
  EXPECT_EQ(JsonNode::textAt(&denied, {u"results", u"matches"}), u"4");
  EXPECT_EQ(outcome.answer.find("deny-7"), std::string::npos);
  EXPECT_EQ(JsonNode::textAt(&denied, {u"eventId"}), environment_.investigationId + u"/3");

  EXPECT_EQ(call("varnek_get_investigation", R"({"maxEvents":201})").category, "invalid_arguments");
  EXPECT_EQ(call("varnek_get_investigation", R"({"other":1})").category, "invalid_arguments");
}

TEST_F(InvestigationTools, StartingANewOneEndsThePreviousAndRecordingOffBeginsNothing) {
  service_->record(test::tracedCall(environment_.investigationId, now_));
  const std::u16string before = environment_.investigationId;
  const ToolOutcome started = call("varnek_start_investigation", R"({"title":"Why did the disk fill?"})");
  ASSERT_FALSE(started.isError()) << toUtf8(started.message);
  const JsonNode answer = test::parsedJson(utf8ToUtf16(started.answer));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"previous"}), before);
  const std::u16string now = JsonNode::textAt(&answer, {u"investigationId"});
  EXPECT_NE(now, before);
  EXPECT_EQ(service_->investigation(now)->title, u"Why did the disk fill?");
  EXPECT_EQ(service_->investigation(before)->reason, InvestigationEndReason::startedNew);

  for (const std::string& bad : {std::string(R"({"title":""})"), std::string(R"({"title":5})"),
                                 "{\"title\":\"" + std::string(121, 'x') + "\"}"})
    EXPECT_EQ(call("varnek_start_investigation", bad).category, "invalid_arguments") << bad;

  service_->setEnabled(false);
  const ToolOutcome off = call("varnek_get_investigation", "{}");
  EXPECT_NE(off.answer.find(R"("recording":"off","investigationId":null)"), std::string::npos) << off.answer;
  environment_.traceService = nullptr;
  EXPECT_EQ(call("varnek_start_investigation", "{}").category, "unavailable");
  EXPECT_EQ(call("varnek_get_investigation", "{}").category, "unavailable");
}

}  // namespace
}  // namespace qv::mcp::detail
