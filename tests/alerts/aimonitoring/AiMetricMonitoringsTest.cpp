// AI clients' metric monitorings: how an active one ends with its lease (run out, stopped, or gone),
// how many ended ones stay listed, and the text that says who started one.

#include <gtest/gtest.h>

#include "alerts/aimonitoring/AiMetricMonitorings.h"
#include "core/base/Format.h"

namespace qv {
namespace {

// No state is set, because a new entry counts as active until expire ends it.
MetricMonitoringInfo monitoring(std::u16string id, std::u16string leaseId) {
  MetricMonitoringInfo entry;
  entry.monitor.id = std::move(id);
  entry.monitor.name = u"AI: Host";
  entry.leaseId = std::move(leaseId);
  return entry;
}

// Leases that are no longer active all ended at 150, a time that differs from their expiry and
// from the instant passed to expire. The expected values thus show which of the three was used.
ActivationLease lease(std::u16string id, LeaseState state, std::int64_t expires, std::u16string reason = {}) {
  ActivationLease held;
  held.id = std::move(id);
  held.state = state;
  held.expires = expires;
  held.reason = std::move(reason);
  if (state != LeaseState::active) held.ended = 150;
  return held;
}

TEST(AiMetricMonitorings, AnActiveMonitoringEndsWithItsLease) {
  AiMetricMonitorings list;
  list.add(monitoring(u"m1", u"l1"));  // still held
  list.add(monitoring(u"m2", u"l2"));  // ran out
  list.add(monitoring(u"m3", u"l3"));  // stopped by the user
  list.add(monitoring(u"m4", u"l4"));  // its lease is gone
  list.add(monitoring(u"m5", u"l5"));  // active, but past its end at this instant
  const std::vector<ActivationLease> leases = {
      lease(u"l1", LeaseState::active, 0), lease(u"l2", LeaseState::expired, 120),
      lease(u"l3", LeaseState::revoked, 500, u"stopped by the user"), lease(u"l5", LeaseState::active, 180)};
  // At 200, l1 is still held because an expiry of 0 means no end, while l5 is over at 180 although
  // its state still says active.
  const std::vector<MetricMonitoringInfo> ended = list.expire(leases, 200);
  ASSERT_EQ(ended.size(), 4u);
  // m2 and m3 take the end time from their lease. m4 has no lease and m5's has no recorded end, so
  // both take the 200 passed in. Only the revoked lease hands on its reason.
  const struct {
    std::u16string_view id;
    AiMonitoringState state;
    std::int64_t endedAt;
    std::u16string_view endedBy;
  } expected[] = {
      {u"m2", AiMonitoringState::expired, 150, u""},
      {u"m3", AiMonitoringState::stopped, 150, u"stopped by the user"},
      {u"m4", AiMonitoringState::expired, 200, u""},
      {u"m5", AiMonitoringState::expired, 200, u""},
  };
  for (std::size_t i = 0; i < ended.size(); ++i) {
    EXPECT_EQ(ended[i].monitor.id, expected[i].id);
    EXPECT_EQ(ended[i].state, expected[i].state) << i;
    EXPECT_EQ(ended[i].endedAt, expected[i].endedAt) << i;
    EXPECT_EQ(ended[i].endedBy, expected[i].endedBy) << i;
  }
  EXPECT_EQ(list.find(u"m1")->state, AiMonitoringState::active);
  EXPECT_EQ(list.find(u"m3")->state, AiMonitoringState::stopped) << "ended entries stay listed";
  // Ended entries are passed over later, so a caller can act on the returned list without handling
  // one twice.
  EXPECT_TRUE(list.expire(leases, 300).empty()) << "an entry ends once";
}

TEST(AiMetricMonitorings, TheSeventeenthEndedMonitoringDropsTheOldestEndedOne) {
  AiMetricMonitorings list;
  list.add(monitoring(u"running", u"held"));
  // None of these 17 has a lease in the call below, so they all end together. Sixteen stay beside
  // the running one, which makes 17 entries, and m0, added first, is dropped.
  for (int i = 0; i < 17; ++i) list.add(monitoring(format(u"m{}", i), format(u"l{}", i)));
  list.expire({lease(u"held", LeaseState::active, 0)}, 10);
  ASSERT_EQ(list.entries().size(), 17u);
  EXPECT_NE(list.find(u"running"), nullptr) << "an active one is never dropped";
  EXPECT_EQ(list.find(u"m0"), nullptr);
  EXPECT_NE(list.find(u"m1"), nullptr);
}

TEST(AiMetricMonitorings, SaysWhoStartedItWhatItCollectsAndUntilWhen) {
  MetricMonitoringInfo entry = monitoring(u"m1", u"l1");
  entry.transport = u"http";
  entry.setName = u"Host";
  entry.target = u"this computer";
  entry.monitor.intervalMs = 5'000;
  entry.startedAt = 1;
  entry.expiresAt = 2;
  // The time format is passed in, so the expected text does not depend on a clock or time zone.
  const auto text = [](std::int64_t time) { return format(u"T{}", time); };
  EXPECT_EQ(aiMonitoringText(entry, text),
            u"Started by an AI client (MCP HTTP) at T1: Host of this computer every 5 s, until T2.");
  entry.transport = u"stdio";
  EXPECT_NE(aiMonitoringText(entry, text).find(u"(MCP stdio)"), std::u16string::npos);
  // The label is the set's name, not the monitor's name "AI: Host".
  EXPECT_EQ(aiMonitoringLabel(entry), u"Host");
}

}  // namespace
}  // namespace qv
