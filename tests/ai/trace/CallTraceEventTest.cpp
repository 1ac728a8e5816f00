/*
 * Checks how a tool call and its outcome become a trace event. The first test feeds refusals, as a
 * flag with category and message, and expects status, decision and error text. The second feeds
 * answers and expects the operation and the arguments as text pairs.
 */
#include "ai/trace/CallTraceEvent.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CallTraceEventTest, ARefusalIsDeniedByItsCategoryOrFailed) {
  // The access categories give denied with an outcome of their own, while the others leave the
  // decision at Allowed because access did not stop the call. The category outweighs the message:
  // "Varnek is closing." makes an unavailable call cancelled, yet an access_off call with the same
  // text is still denied.
  const struct {
    std::string_view category;
    std::u16string_view message;
    TraceStatus status;
    AiAccessOutcome decision;
  } cases[] = {
      {"outside_investigation_access", u"no", TraceStatus::denied,
       AiAccessOutcome::OutsideInvestigationAccess},
      {"access_off", u"no", TraceStatus::denied, AiAccessOutcome::AiAccessOff},
      {"not_allowed", u"no", TraceStatus::denied, AiAccessOutcome::McpPermissionDenied},
      {"busy", u"no", TraceStatus::failed, AiAccessOutcome::Allowed},
      {"not_found", u"no", TraceStatus::failed, AiAccessOutcome::Allowed},
      {"unavailable", u"MCP over HTTP stopped.", TraceStatus::cancelled, AiAccessOutcome::Allowed},
      {"unavailable", u"Varnek is closing.", TraceStatus::cancelled, AiAccessOutcome::Allowed},
      {"access_off", u"Varnek is closing.", TraceStatus::denied, AiAccessOutcome::AiAccessOff},
  };
  for (const auto& each : cases) {
    const TraceEvent event = callTraceEvent(u"varnek_read", 3, {},
                                            {true, std::string(each.category), std::u16string(each.message)});
    EXPECT_EQ(event.status, each.status) << each.category;
    EXPECT_EQ(event.decision, each.decision) << each.category;
    EXPECT_EQ(event.error, each.message);
  }
}

TEST(CallTraceEventTest, AnAnswerKeepsItsToolAreaAndArguments) {
  const TraceEvent event =
      callTraceEvent(u"varnek_search", 4, R"({"query":"disk full","max":10,"paths":["/a"]})", {});
  EXPECT_EQ(event.status, TraceStatus::completed);
  EXPECT_EQ(event.operation, ActivityKind::search);
  // A string loses its JSON quotes, while the number and the list keep their JSON text.
  EXPECT_EQ(event.args, (TracePairs{{u"query", u"disk full"}, {u"max", u"10"}, {u"paths", u"[\"/a\"]"}}));
  // Arguments that are not JSON still give an event.
  EXPECT_EQ(callTraceEvent(u"varnek_list_instances", 99, "not json", {}).operation, ActivityKind::other);
}

}  // namespace
}  // namespace qv
