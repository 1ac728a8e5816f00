/*
 * Records calls through a TracedCallRecorder into a real trace service and reads the newest event
 * back to see what was stored. The recorder lives as long as the fixture, because it must remember
 * the access policy of the previous call to know when it changed.
 */
#include "ai/trace/TracedCallRecorder.h"

#include <gtest/gtest.h>

#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TraceFixtures.h"

namespace qv {
namespace {

class TracedCallRecorderTest : public ::testing::Test {
 protected:
  // Returns a blank event when the investigation has none, so a missing record shows up as a
  // failed comparison instead of a crash.
  TraceEvent lastEvent(const std::u16string& id) {
    const auto events = service.recentEvents(id, 1);
    return events.empty() ? TraceEvent{} : events.back();
  }
  // Declared before the service, whose clock reads it through this; members are initialised in
  // this order.
  std::int64_t now = test::kTraceEpoch;
  InvestigationTraceService service{{}, nullptr, nullptr, [this] { return now; }};
  TracedCallRecorder recorder;
};

TEST_F(TracedCallRecorderTest, AnEventNamesTheAccessPolicyWhenItChanges) {
  TracedCall call;
  call.investigationId = service.findOrStartInvestigation(test::stdioOrigin(1), false, {});
  call.started = now;
  call.accessPolicy = u"ap-1";
  call.accessSummary = u"2 allow rules";
  const auto policyPairs = [&] {
    int count = 0;
    // Binding the range to a member of the returned temporary keeps the whole event alive for the
    // loop.
    for (const auto& [key, value] : lastEvent(call.investigationId).results)
      count += key.starts_with(u"access policy ");
    return count;
  };
  EXPECT_EQ(recorder.record(service, call, {}, now + 1), 1u);
  EXPECT_EQ(policyPairs(), 1);
  EXPECT_EQ(lastEvent(call.investigationId).results.back().first, u"access policy ap-1");
  recorder.record(service, call, {}, now + 2);
  EXPECT_EQ(policyPairs(), 0);
  call.accessPolicy = u"ap-2";
  recorder.record(service, call, {}, now + 3);
  EXPECT_EQ(policyPairs(), 1);
  EXPECT_EQ(lastEvent(call.investigationId).finished, now + 3);
  // A call without an investigation id is not recorded, and 0 stands for "no event" where the
  // first real event got 1.
  EXPECT_EQ(recorder.record(service, TracedCall{}, {}, now), 0u);
}

TEST_F(TracedCallRecorderTest, RefusalsAreRecordedByWhatRefusedThem) {
  TracedCall call;
  call.investigationId = service.findOrStartInvestigation(test::stdioOrigin(1), false, {});
  TraceEvent refused;
  refused.status = TraceStatus::denied;
  refused.decision = AiAccessOutcome::OutsideInvestigationAccess;
  call.denyRuleId = u"root-7";
  // The rule id outranks the decision passed in: OutsideInvestigationAccess becomes ExplicitDeny,
  // with the rule as its detail.
  recorder.record(service, call, refused, now);
  EXPECT_EQ(lastEvent(call.investigationId).decision, AiAccessOutcome::ExplicitDeny);
  EXPECT_EQ(lastEvent(call.investigationId).decisionDetail, u"root-7");
  // The call still carries root-7, so this also shows that unavailable protection takes precedence
  // over a deny rule.
  call.protectionUnavailable = true;
  recorder.record(service, call, TraceEvent{}, now);
  EXPECT_EQ(lastEvent(call.investigationId).decision, AiAccessOutcome::DataProtectionUnavailable);
  EXPECT_EQ(lastEvent(call.investigationId).status, TraceStatus::denied);
}

}  // namespace
}  // namespace qv
