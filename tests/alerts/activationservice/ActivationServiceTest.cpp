/*
 * Drives an ActivationService through time by handing an explicit instant to its calls, so leases,
 * schedule windows and refusals can be checked without waiting. Each test installs its targets
 * with setTargets, then fires alerts, starts items as a user or an AI client, or calls evaluate,
 * and reads the outcome from leases, status and the session history. Steps within a test build on
 * each other: the leases and history left by one call are the starting point of the next, so
 * reordering them changes what is expected.
 */
#include "alerts/activationservice/ActivationService.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/alerts/ActivationTestRules.h"

namespace qv {
namespace {

using test::kTestHour;
using test::kTestMinute;
using test::targetOf;
using test::utcAt;

constexpr auto kAlert = ActivationTarget::alert;
constexpr auto kMonitor = ActivationTarget::monitor;

// Keeps just the event names, in the order they were recorded, so a test can compare a whole
// sequence at once.
std::vector<std::u16string> eventNames(const ActivationService& service) {
  std::vector<std::u16string> names;
  for (const ActivationEvent& event : service.sessionHistory()) names.push_back(event.event);
  return names;
}

// The id is used twice in the braces, so it is copied while the other arguments are moved. The
// name follows the "name of A" pattern that the refusal texts are expected to quote.
FiringAlert firing(std::u16string id, std::u16string occurrence, std::vector<OnFireActivation> onFire) {
  return FiringAlert{id, u"name of " + id, 7, std::move(occurrence), std::move(onFire)};
}

// The default length is one hour. A length of 0 sets no end, so such a lease runs until it is
// stopped.
OnFireActivation activates(ActivationTarget kind, std::u16string id, std::int64_t ms = 3'600'000) {
  return OnFireActivation{kind, std::move(id), ms};
}

class ActivationServiceTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for every test, so no lease or event carries over. The tests
  // that compare the complete history depend on this.
  ActivationService service{{}, false, test::centralRules()};
  std::int64_t now = utcAt("2026-11-13T10:00:00.000Z");
};

TEST_F(ActivationServiceTest, ChainsStopAtTheirDepthAndNeverLoop) {
  std::vector<ActivationService::Target> targets;
  // E is installed as well, so that its refusal below comes from the depth of the chain and not
  // from a missing target.
  for (const char16_t* id : {u"A", u"B", u"C", u"D", u"E"}) targets.push_back(targetOf(kAlert, id));
  service.setTargets(targets, now);

  // A activates B, B activates C, C activates D: a chain of three alerts is accepted.
  EXPECT_EQ(service.applyOnFire(firing(u"A", u"o1", {activates(kAlert, u"B")}), now)[0].state,
            LeaseState::active);
  EXPECT_EQ(service.applyOnFire(firing(u"B", u"o2", {activates(kAlert, u"C")}), now + 1)[0].state,
            LeaseState::active);
  const auto d = service.applyOnFire(firing(u"C", u"o3", {activates(kAlert, u"D")}), now + 2);
  EXPECT_EQ(d[0].state, LeaseState::active);
  // The chain holds the alerts that led to the lease, oldest first and ending with the one that
  // fired, but not the target. D's lease therefore carries A, B and C, which is the full depth of
  // 3; a lease for E would need A, B, C and D.
  EXPECT_EQ(d[0].chain, (std::vector<std::u16string>{u"A", u"B", u"C"}));
  const auto e = service.applyOnFire(firing(u"D", u"o4", {activates(kAlert, u"E")}), now + 3);
  // A refusal still comes back as an entry, with its state and reason, so the caller can tell it
  // from an item that was not handled at all.
  EXPECT_EQ(e[0].state, LeaseState::refused);
  EXPECT_EQ(e[0].reason, u"the activation chain would be deeper than 3 - stopped");
  EXPECT_FALSE(service.isActive(kAlert, u"E", now + 3));

  // B, running on A's lease, may not activate A again.
  const auto back = service.applyOnFire(firing(u"B", u"o5", {activates(kAlert, u"A")}), now + 4);
  // B was activated by A alone, so this chain would be just A and B, within the depth of 3. Only
  // the cycle rule can refuse it.
  EXPECT_EQ(back[0].state, LeaseState::refused);
  EXPECT_EQ(back[0].reason, u"a cycle: name of A is already in the chain that activated this alert");
  EXPECT_EQ(eventNames(service).back(), u"leaseRefused");
}

TEST_F(ActivationServiceTest, AnOccurrenceActivatesEachItemOnceAndAtMostEight) {
  std::vector<ActivationService::Target> targets{targetOf(kAlert, u"A")};
  std::vector<OnFireActivation> nine;
  // Builds m0 to m8. The digit is made by adding to a character, which works for single digits
  // only.
  for (int i = 0; i < 9; ++i) {
    const std::u16string id = u"m" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    targets.push_back(targetOf(kMonitor, id));
    nine.push_back(activates(kMonitor, id));
  }
  // A tenth entry whose target is not installed. It lies past the limit of eight, so it must not
  // even produce a refusal.
  nine.push_back(activates(kMonitor, u"gone"));
  service.setTargets(targets, now);
  const auto first = service.applyOnFire(firing(u"A", u"event-1-2", nine), now);
  ASSERT_EQ(first.size(), 8u);
  // A key is the occurrence, a slash and the position counted from 1, so index 7 ends in /8.
  EXPECT_EQ(first[7].key, u"event-1-2/8");
  EXPECT_FALSE(service.isActive(kMonitor, u"m8", now));
  const std::size_t added = service.sessionHistory().size();
  // The same occurrence reported a minute later returns the eight leases already made and records
  // nothing new, so a repeated report does no harm.
  const auto again = service.applyOnFire(firing(u"A", u"event-1-2", nine), now + kTestMinute);
  EXPECT_EQ(again, first);
  EXPECT_EQ(service.sessionHistory().size(), added);

  // Under a new occurrence, and now first in its list, the same missing target is examined and
  // refused with a reason.
  const auto missing = service.applyOnFire(firing(u"A", u"o2", {activates(kMonitor, u"gone")}), now);
  EXPECT_EQ(missing[0].reason, u"the target does not exist (deleted, or its file cannot be read)");
}

TEST_F(ActivationServiceTest, RefusalsOfStarts) {
  auto heavy = targetOf(kMonitor, u"heavy", ActivationBase::whenActivated, ResourceClass::heavy);
  // Copied from heavy, so the two differ only in id and approval, and the different results below
  // rest on the approval.
  auto approved = heavy;
  approved.id = u"approved";
  approved.activation.heavyApproved = true;
  service.setTargets({targetOf(kMonitor, u"m"), heavy, approved, targetOf(kAlert, u"A")}, now);
  std::vector<OnFireActivation> heavyItems{activates(kMonitor, u"heavy"), activates(kMonitor, u"approved")};
  // Items are judged one by one: the refused first item does not keep the second from starting.
  const auto fired = service.applyOnFire(firing(u"A", u"o", heavyItems), now);
  EXPECT_EQ(fired[0].reason,
            u"its resource class is Heavy and the user has not approved it on name of heavy");
  EXPECT_EQ(fired[1].state, LeaseState::active);

  struct Case {
    bool client;
    const char16_t* id;
    std::int64_t ms;
    const char16_t* message;
  };
  // The lengths sit one millisecond past each limit: 7 days are 604'800'000 ms and 60 minutes are
  // 3'600'000 ms. A client's 0 is refused because it would mean no end, which a user may ask for.
  // The last row shows that the user's approval of a Heavy item does not extend to clients.
  const Case cases[] = {
      {false, u"nothing", 1000, u"There is no such alert or monitor"},
      {false, u"m", 604'800'001, u"A duration is at most 7 days (or until stopped)"},
      {false, u"heavy", 1000, u"Its resource class is Heavy - approve it in its activation settings first"},
      {true, u"nothing", 1000, u"There is no such monitor"},
      {true, u"m", 0, u"An AI client's monitoring lasts at most 60 minutes - never until stopped"},
      {true, u"m", 3'600'001, u"An AI client's monitoring lasts at most 60 minutes - never until stopped"},
      {true, u"approved", 1000, u"Its resource class is Heavy - only the user starts a Heavy collection"},
  };
  for (const Case& c : cases) {
    const auto started = c.client ? service.startMonitorForClient(c.id, c.ms, u"MCP stdio", now)
                                  : service.startByUser(c.id, c.ms, now);
    ASSERT_FALSE(started) << toUtf8(c.message);
    EXPECT_EQ(started.problem(), c.message);
  }

  // All three leases are on the same monitor, so the limit counts leases and not distinct
  // monitors.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(service.startMonitorForClient(u"m", 60'000, u"MCP HTTP", now));
  const auto fourth = service.startMonitorForClient(u"m", 60'000, u"MCP HTTP", now);
  ASSERT_FALSE(fourth);
  EXPECT_EQ(fourth.problem(), u"3 AI monitorings are active - at most 3 at once");
  EXPECT_EQ(service.activeClientLeaseCount(now), 3u);
  // 600'000'000 ms later, almost seven days, the one-minute leases no longer count, although
  // evaluate was not called in between.
  EXPECT_EQ(service.activeClientLeaseCount(now + 60'000 * 10'000), 0u);
  EXPECT_EQ(service.status(kMonitor, u"m", now).reasons[0].text, u"Started by an AI client (MCP HTTP)");
}

TEST_F(ActivationServiceTest, LeasesExpireAtTheirEndAndTheUsersStopEndsThemAll) {
  service.setTargets({targetOf(kMonitor, u"m"), targetOf(kAlert, u"A")}, now);
  const auto lease = service.startByUser(u"m", 3'600'000, now);
  ASSERT_TRUE(lease);
  EXPECT_EQ(lease->expires, now + kTestHour);
  EXPECT_TRUE(service.isActive(kMonitor, u"m", now));
  EXPECT_EQ(service.nextChange(now), now + kTestHour);
  // The expiry itself no longer counts as active.
  EXPECT_FALSE(service.isActive(kMonitor, u"m", now + kTestHour));
  // isActive already judges by the time it is given; evaluate returns true because the state
  // changed, and the lease now reads as expired.
  EXPECT_TRUE(service.evaluate(now + kTestHour));
  EXPECT_EQ(service.leases()[0].state, LeaseState::expired);
  EXPECT_EQ(service.leases()[0].ended, now + kTestHour);
  // Each cause is recorded before its effect: the added lease before active, the expired lease
  // before inactive.
  EXPECT_EQ(eventNames(service),
            (std::vector<std::u16string>{u"manualAdded", u"active", u"leaseExpired", u"inactive"}));
  // Zero means that no further change is due.
  EXPECT_EQ(service.nextChange(now + kTestHour), 0);

  // Two leases without an end, one from the user and one from a firing alert. A single stop by the
  // user ends both and returns their number.
  ASSERT_TRUE(service.startByUser(u"m", 0, now + 2 * kTestHour));
  ASSERT_TRUE(
      service.applyOnFire(firing(u"A", u"o", {activates(kMonitor, u"m", 0)}), now + 2 * kTestHour)[0].state ==
      LeaseState::active);
  EXPECT_EQ(service.stopByUser(kMonitor, u"m", now + 3 * kTestHour), 2u);
  EXPECT_FALSE(service.isActive(kMonitor, u"m", now + 3 * kTestHour));
  const auto history = service.sessionHistory();
  EXPECT_EQ(history.back().event, u"inactive");
  EXPECT_EQ(history[history.size() - 2].note, u"stopped by the user");
  // The stop has already ended this lease, so there is nothing left to revoke and the call returns
  // false.
  EXPECT_FALSE(service.revokeLease(service.leases().back().id, now + 3 * kTestHour, u"again"));
}

TEST_F(ActivationServiceTest, SchedulesFollowLocalTimeAcrossDaylightSavingAndClockJumps) {
  // Sundays 02:30 to 04:00 Central: that night in spring the clocks skip from 02:00 to 03:00.
  auto scheduled = targetOf(kMonitor, u"night", ActivationBase::scheduled);
  scheduled.activation.schedule.timeZone = u"Central";
  // Bit 6 of the day mask is Sunday, and the times are minutes after midnight: 150 to 240.
  scheduled.activation.schedule.windows = {{1 << 6, 2 * 60 + 30, 4 * 60}};
  const std::int64_t saturday = utcAt("2026-03-28T12:00:00.000Z");
  service.setTargets({scheduled}, saturday);
  EXPECT_FALSE(service.isActive(kMonitor, u"night", saturday));
  // 02:30 does not exist that night, so the window opens at the first local time after the gap.
  const std::int64_t opens = utcAt("2026-03-29T01:00:00.000Z");  // 03:00 summer time
  EXPECT_EQ(service.nextChange(saturday), opens);
  EXPECT_EQ(service.status(kMonitor, u"night", saturday).nextWindowStart, opens);

  // One millisecond early nothing changes; the opening instant itself belongs to the window.
  EXPECT_FALSE(service.evaluate(opens - 1));
  EXPECT_TRUE(service.evaluate(opens));
  const ActivationStatus open = service.status(kMonitor, u"night", opens);
  ASSERT_EQ(open.reasons.size(), 1u);
  // 04:00 summer time is 02:00 UTC, so this window lasts one hour instead of ninety minutes. The
  // text below still shows the configured times.
  EXPECT_EQ(open.reasons[0].until, utcAt("2026-03-29T02:00:00.000Z"));
  EXPECT_EQ(open.reasons[0].text, u"Scheduled window Sun 02:30-04:00 - Central");

  // The clock jumps back a day: the cached window no longer holds.
  EXPECT_TRUE(service.evaluate(saturday));
  EXPECT_FALSE(service.isActive(kMonitor, u"night", saturday));
  // And forward past the window's end into autumn, where 02:30 comes twice: the first counts.
  const std::int64_t autumn = utcAt("2026-10-24T12:00:00.000Z");
  // The item was inactive before the jump and is inactive after it, so the windows skipped in
  // between leave no events.
  EXPECT_FALSE(service.evaluate(autumn));
  // The first 02:30 is still summer time, two hours ahead of UTC. The end at 04:00 is winter time,
  // one hour ahead, hence 03:00 UTC below and a window of two and a half hours.
  EXPECT_EQ(service.nextChange(autumn), utcAt("2026-10-25T00:30:00.000Z"));
  EXPECT_TRUE(service.evaluate(utcAt("2026-10-25T00:30:00.000Z")));
  EXPECT_TRUE(service.evaluate(utcAt("2026-10-25T03:00:00.000Z")));
  EXPECT_EQ(eventNames(service),
            (std::vector<std::u16string>{u"windowEntered", u"active", u"windowExited", u"inactive",
                                         u"windowEntered", u"active", u"windowExited", u"inactive"}));
}

TEST_F(ActivationServiceTest, ATargetInItsWindowAtStartAndHeavyTargetsBlocked) {
  auto scheduled = targetOf(kMonitor, u"day", ActivationBase::scheduled, ResourceClass::heavy);
  scheduled.activation.schedule.timeZone = u"UTC";
  // Every day from 08:00 to 18:00, so the fixture's 10:00 falls inside the window.
  scheduled.activation.schedule.windows = {{0x7f, 8 * 60, 18 * 60}};
  auto unknownZone = scheduled;
  unknownZone.id = u"mars";
  unknownZone.activation.schedule.timeZone = u"Mars";
  // Made light so that only the unknown zone can keep this monitor from running.
  unknownZone.resource = ResourceClass::light;
  service.setTargets({scheduled, unknownZone}, now);
  const auto history = service.sessionHistory();
  // Both entries belong to the Heavy monitor and were written by setTargets, without a call to
  // evaluate. The monitor with the unknown zone adds none.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].event, u"windowEntered");
  EXPECT_EQ(history[0].note, u"in a scheduled window when Varnek started or the target was configured");
  EXPECT_EQ(history[1].event, u"blocked");
  EXPECT_EQ(history[1].note,
            u"Heavy resource class - not started without the user's approval (its activation settings)");
  EXPECT_FALSE(service.isActive(kMonitor, u"day", now));

  const ActivationStatus mars = service.status(kMonitor, u"mars", now);
  EXPECT_TRUE(mars.zoneUnknown);
  EXPECT_EQ(activationStateText(mars), u"Dormant - its time zone is not on this computer");
  EXPECT_EQ(activationStateText(service.status(kMonitor, u"day", now)),
            u"Scheduled window every day 08:00-18:00 - UTC - until 2026-11-13T18:00:00Z");
}

}  // namespace
}  // namespace qv
