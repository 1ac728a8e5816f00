/*
 * Checks how one item's relations and one-word state are put together from the saved definitions
 * and a running ActivationService. The definitions tell what activates what, while the service
 * supplies status and leases, so the first test has to build both sides with matching ids. The
 * second test skips the service and hands made-up statuses and leases straight to the state
 * function.
 */
#include "alerts/activationservice/TargetRelations.h"

#include <gtest/gtest.h>

#include "alerts/activationservice/ActivationService.h"
#include "support/alerts/ActivationTestRules.h"

namespace qv {
namespace {

using test::targetOf;
using test::utcAt;

// The id is moved into the alert first, so the name has to be built from the member; the parameter
// may be empty by then.
AlertDefinition alertOf(std::u16string id, std::uint32_t number, std::vector<OnFireActivation> onFire = {}) {
  AlertDefinition alert;
  alert.id = std::move(id);
  alert.number = number;
  alert.name = u"alert " + alert.id;
  alert.onFire = std::move(onFire);
  return alert;
}

MonitorDefinition monitorOf(std::u16string id, bool enabled = true) {
  MonitorDefinition monitor;
  monitor.id = std::move(id);
  monitor.name = u"monitor " + monitor.id;
  monitor.metricSet = u"set";
  monitor.enabled = enabled;
  return monitor;
}

TEST(TargetRelationsTest, RelationsAndTheStateInAWord) {
  const std::int64_t now = utcAt("2026-11-13T10:00:00.000Z");
  // a1 lists m1 twice, at positions 0 and 2, so relations must be reported per entry and not per
  // alert.
  const std::vector<AlertDefinition> alerts{alertOf(u"a1", 1,
                                                    {{ActivationTarget::monitor, u"m1", 7'200'000},
                                                     {ActivationTarget::alert, u"a2", 0},
                                                     {ActivationTarget::monitor, u"m1", 0}}),
                                            alertOf(u"a2", 2)};
  const std::vector<MonitorDefinition> monitors{monitorOf(u"m1"), monitorOf(u"heavy"),
                                                monitorOf(u"off", false)};

  ActivationService service({}, false, test::centralRules());
  auto scheduled = targetOf(ActivationTarget::monitor, u"m1", ActivationBase::scheduled);
  scheduled.activation.schedule.timeZone = u"UTC";
  scheduled.activation.schedule.windows = {{0x7f, 8 * 60, 18 * 60}};
  // Its base is always, but it is Heavy and not approved, which leads to the blocked state below.
  auto heavy = targetOf(ActivationTarget::monitor, u"heavy", ActivationBase::always, ResourceClass::heavy);
  service.setTargets({targetOf(ActivationTarget::alert, u"a1", ActivationBase::always),
                      targetOf(ActivationTarget::alert, u"a2"), scheduled, heavy,
                      targetOf(ActivationTarget::monitor, u"off")},
                     now);
  // Fires with the list from the definition itself, so the leases agree with the relations: two
  // for m1 and one for a2.
  service.applyOnFire(FiringAlert{u"a1", u"alert a1", 1, u"event-1-1", alerts[0].onFire}, now);
  // The service accepts this start even though the monitor's definition is disabled.
  ASSERT_TRUE(service.startByUser(u"off", 0, now));

  const TargetRelations m1 =
      computeTargetRelations(ActivationTarget::monitor, u"m1", alerts, monitors, &service, now);
  ASSERT_EQ(m1.triggeredBy.size(), 2u);
  // The index is the entry's position in the triggering alert's list; position 1 is missing here
  // because it points to a2.
  EXPECT_EQ(m1.triggeredBy[0].index, 0u);
  EXPECT_EQ(m1.triggeredBy[1].index, 2u);
  EXPECT_EQ(m1.triggeredBy[0].other.number, 1u);
  EXPECT_EQ(m1.state, ActivationState::activeMultipleReasons);
  // The three reasons are the daily window, open at 10:00, and the two leases from a1.
  EXPECT_EQ(activationStateLabel(m1), u"Active - 3 reasons");

  const TargetRelations a1 =
      computeTargetRelations(ActivationTarget::alert, u"a1", alerts, monitors, &service, now);
  ASSERT_EQ(a1.activates.size(), 3u);
  EXPECT_EQ(a1.activates[1].other.name, u"alert a2");
  EXPECT_EQ(a1.state, ActivationState::alwaysActive);

  const TargetRelations a2 =
      computeTargetRelations(ActivationTarget::alert, u"a2", alerts, monitors, &service, now);
  EXPECT_EQ(activationStateLabel(a2), u"Triggered Active");

  const TargetRelations blocked =
      computeTargetRelations(ActivationTarget::monitor, u"heavy", alerts, monitors, &service, now);
  EXPECT_EQ(blocked.state, ActivationState::blocked);
  // The status stays active because the base alone would let it run; the block shows only in the
  // state.
  EXPECT_TRUE(blocked.status.active);

  const TargetRelations off =
      computeTargetRelations(ActivationTarget::monitor, u"off", alerts, monitors, &service, now);
  // A disabled definition outranks a running lease, yet the lease is still listed.
  EXPECT_EQ(off.state, ActivationState::disabled);
  EXPECT_EQ(off.leases.size(), 1u);

  // The service may be null: an unknown id then yields a target that does not exist and the
  // disabled state.
  const TargetRelations missing =
      computeTargetRelations(ActivationTarget::monitor, u"none", alerts, monitors, nullptr, now);
  EXPECT_FALSE(missing.target.exists);
  EXPECT_EQ(missing.state, ActivationState::disabled);
  EXPECT_EQ(activationStateName(static_cast<ActivationState>(9)), u"");
}

TEST(TargetRelationsTest, ASingleLeaseNamesWhoStartedIt) {
  ActivationStatus status;
  status.active = true;
  // The reason carries only the lease id l1. Who started it is looked up in the lease list, so
  // this id and the one set on the lease must match.
  status.reasons = {{ActivationReasonKind::lease, u"x", 0, 0, u"l1", {}}};
  ActivationLease lease;
  lease.id = u"l1";
  for (const auto& [origin, state] : {std::pair{LeaseOrigin::user, ActivationState::manuallyActive},
                                      std::pair{LeaseOrigin::aiClient, ActivationState::activeForAiClient},
                                      std::pair{LeaseOrigin::occurrence, ActivationState::triggeredActive}}) {
    lease.origin = origin;
    EXPECT_EQ(activationStateOf(true, status, {lease}), state);
  }
  // With no lease to look up, an active lease reason falls back to triggered; a status that is not
  // active gives inactive.
  EXPECT_EQ(activationStateOf(true, status, {}), ActivationState::triggeredActive);
  EXPECT_EQ(activationStateOf(true, ActivationStatus{}, {}), ActivationState::inactive);
}

}  // namespace
}  // namespace qv
