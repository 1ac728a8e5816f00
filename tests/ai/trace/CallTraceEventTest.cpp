#include "ai/trace/CallTraceEvent.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CallTraceEventTest, ARefusalIsDeniedByItsCategoryOrFailed) {
  const struct {
    std::string_view category;
    TraceStatus status;
    AiAccessOutcome decision;
  } cases[] = {
      {"outside_investigation_access", TraceStatus::denied, AiAccessOutcome::OutsideInvestigationAccess},
      {"access_off", TraceStatus::denied, AiAccessOutcome::AiAccessOff},
      {"not_allowed", TraceStatus::denied, AiAccessOutcome::McpPermissionDenied},
      {"busy", TraceStatus::timedOut, AiAccessOutcome::Allowed},
      {"not_found", TraceStatus::failed, AiAccessOutcome::Allowed},
  };
  for (const auto& each : cases) {
    const TraceEvent event = callTraceEvent(u"varnek_read", 3, {}, {true, std::string(each.category), u"no"});
    EXPECT_EQ(event.status, each.status) << each.category;
    EXPECT_EQ(event.decision, each.decision) << each.category;
    EXPECT_EQ(event.error, u"no");
  }
}

TEST(CallTraceEventTest, AnAnswerKeepsItsToolAreaAndArguments) {
  const TraceEvent event =
      callTraceEvent(u"varnek_search", 4, R"({"query":"disk full","max":10,"paths":["/a"]})", {});
  EXPECT_EQ(event.status, TraceStatus::completed);
  EXPECT_EQ(event.operation, TraceOperation::search);
  EXPECT_EQ(event.args, (TracePairs{{u"query", u"disk full"}, {u"max", u"10"}, {u"paths", u"[\"/a\"]"}}));
  EXPECT_EQ(callTraceEvent(u"varnek_list_instances", 99, "not json", {}).operation, TraceOperation::other);
}

}  // namespace
}  // namespace qv
