// The relationships of an alert as Manage Alerts' tree lists them: durations in words, the alerts that
// activate it (singular and plural), what it activates, and a target deleted since.

#include <gtest/gtest.h>

#include "app/managealerts/AlertRelationsTree.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

#include <algorithm>

namespace qv::app {
namespace {

AlertDefinitionEntry entry(std::u16string id, std::uint32_t number, std::u16string name,
                           std::vector<OnFireActivation> onFire = {}) {
  AlertDefinitionEntry result;
  result.loaded = true;
  result.definition.id = std::move(id);
  result.definition.number = number;
  result.definition.name = std::move(name);
  result.definition.onFire = std::move(onFire);
  return result;
}

// The relations the window would compute without an activation service: nothing runs.
ManageAlertsContext contextOver(const std::vector<AlertDefinitionEntry>& entries, bool forensic = false) {
  std::vector<AlertDefinition> alerts;
  for (const AlertDefinitionEntry& stored : entries)
    if (stored.loaded) alerts.push_back(stored.definition);
  ManageAlertsContext context;
  context.relations = [alerts](ActivationTarget kind, std::u16string_view id) {
    return computeTargetRelations(kind, id, alerts, {}, nullptr, 0);
  };
  context.forensic = forensic;
  return context;
}

std::vector<std::u16string> texts(const std::vector<RelationNode>& nodes) {
  std::vector<std::u16string> out;
  for (const RelationNode& node : nodes) out.push_back(node.text);
  return out;
}

TEST(AlertRelationsTree, DurationsReadInTheLargestWholeUnit) {
  const std::pair<std::int64_t, std::u16string_view> cases[] = {
      {0, u"until revoked"}, {7'200'000, u"for 2 h"}, {5'400'000, u"for 90 min"},
      {90'000, u"for 90 s"}, {60'000, u"for 1 min"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(leaseDurationText(ms), text) << ms;
}

TEST(AlertRelationsTree, ListsWhoActivatesTheAlertAndWhatItActivates) {
  const OnFireActivation activatesB{ActivationTarget::alert, u"b", 5'400'000};
  const std::vector<AlertDefinitionEntry> one = {entry(u"a", 1, u"Errors", {activatesB}),
                                                 entry(u"b", 2, u"Slow")};
  std::vector<RelationNode> nodes = buildRelationNodes(one, u"b", contextOver(one));
  EXPECT_EQ(texts(nodes), (std::vector<std::u16string>{
                              u"Alert definition: Slow (#2, version 1) - Warning",
                              u"Base activation: Always - it runs whenever it is enabled",
                              u"Activation now: Inactive",
                              u"Triggered by - 1 alert can activate it when it fires",
                              u"Alert: Errors (#1) - activates it for 90 min",
                          }));
  EXPECT_EQ(nodes[0].kind, RelationNodeKind::self);
  EXPECT_EQ(nodes[4].kind, RelationNodeKind::alert);
  EXPECT_EQ(nodes[4].id, u"a");
  EXPECT_EQ(nodes[4].parent, 3);

  std::vector<AlertDefinitionEntry> two = one;
  two.push_back(entry(u"c", 3, u"Other", {activatesB}));
  two.back().definition.enabled = false;
  nodes = buildRelationNodes(two, u"b", contextOver(two));
  EXPECT_EQ(nodes[3].text, u"Triggered by - 2 alerts can activate it when they fire");
  EXPECT_EQ(nodes[5].text, u"Alert: Other (#3) - activates it for 90 min (that alert is disabled)");

  // What "Errors" activates, with one target deleted since.
  std::vector<AlertDefinitionEntry> withMissing = one;
  withMissing[0].definition.onFire.push_back({ActivationTarget::alert, u"gone", 0});
  nodes = buildRelationNodes(withMissing, u"a", contextOver(withMissing, true));
  EXPECT_EQ(texts(nodes),
            (std::vector<std::u16string>{
                u"Alert definition: Errors (#1, version 1) - Warning",
                u"Base activation: Always - it runs whenever it is enabled",
                u"Activation now: Inactive",
                u"When this alert fires - it activates 2 targets",
                u"Alert: Slow (#2) - for 90 min - now: Inactive",
                u"Missing alert gone (deleted since) - nothing is activated",
                u"Forensic Mode: activations - \"until revoked\" too - and changes here last for this "
                u"Varnek session only; nothing is saved",
            }));
  EXPECT_EQ(nodes[5].kind, RelationNodeKind::line);
}

TEST(AlertRelationsTree, NothingForAnAlertThatWasNotRead) {
  AlertDefinitionEntry unread = entry(u"a", 1, u"Errors");
  unread.loaded = false;
  EXPECT_TRUE(buildRelationNodes({unread}, u"a", contextOver({unread})).empty());
  const std::vector<AlertDefinitionEntry> read = {entry(u"a", 1, u"Errors")};
  EXPECT_TRUE(buildRelationNodes(read, u"", contextOver(read)).empty());
  EXPECT_TRUE(buildRelationNodes(read, u"a", ManageAlertsContext{}).empty()) << "no relations to read";
}

// A scheduled alert that two causes run now: why, each with its end, the monitors it starts with their
// own state, and its activations of this session, the newest 20 of them.
TEST(AlertRelationsTree, ShowsWhyTheAlertRunsNowAndItsSessionActivations) {
  const std::vector<AlertDefinitionEntry> entries = {entry(u"a", 1, u"Errors")};
  TargetRelations relations;
  relations.target.id = u"a";
  relations.target.exists = true;
  relations.activation.base = ActivationBase::whenActivated;
  relations.status.active = true;
  ActivationLease byAlert;
  byAlert.id = u"l1";
  byAlert.originAlertName = u"Disk";
  byAlert.originAlertNumber = 7;
  byAlert.originOccurrenceId = u"00000000000000aa";
  byAlert.activated = 100;
  byAlert.expires = 200;
  ActivationLease byUser = byAlert;
  byUser.id = u"l2";
  byUser.origin = LeaseOrigin::user;
  byUser.state = LeaseState::revoked;
  byUser.reason = u"stopped by the user";
  relations.status.reasons = {{ActivationReasonKind::lease, u"lease", 100, 200, u"l1", {}},
                              {ActivationReasonKind::lease, u"lease", 50, 0, u"l2", {}}};
  relations.leases = {byAlert, byUser};
  for (int i = 0; i < 23; ++i) relations.leases.push_back(byUser);
  relations.state = ActivationState::activeMultipleReasons;
  TargetInfo monitor{ActivationTarget::monitor, u"m1",           true,  u"Host", true, 0,
                     MonitorKind::metricSet,    u"builtin:host", 2'500, {}};
  TargetInfo source{ActivationTarget::monitor, u"m2", true, u"Syslog",         true, 0,
                    MonitorKind::source,       {},    0,    u"/var/log/syslog"};
  relations.activates = {{monitor, 3'600'000, 0}, {source, 0, 1}};

  ManageAlertsContext context;
  context.relations = [&](ActivationTarget kind, std::u16string_view) {
    TargetRelations other;
    other.state = kind == ActivationTarget::alert ? relations.state : ActivationState::blocked;
    other.status.reasons = relations.status.reasons;
    return kind == ActivationTarget::alert ? relations : other;
  };
  context.formatTime = [](std::int64_t time) { return format(u"t{}", time); };
  context.metricSetName = [](std::u16string_view) { return std::u16string(u"Host set"); };
  context.selectAlertId = u"a";
  context.eventHeader = u"This alert event: incident 00000000000000bb at t9 - its activation path";
  context.eventIncidentId = u"00000000000000bb";
  context.eventPath = {u"Ran because: its base activation (no conditional activation recorded)"};

  const std::vector<RelationNode> nodes = buildRelationNodes(entries, u"a", context);
  const std::vector<std::u16string> lines = texts(nodes);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(std::vector<std::u16string>(lines.begin() + 1, lines.begin() + 12),
            (std::vector<std::u16string>{
                u"This alert event: incident 00000000000000bb at t9 - its activation path",
                u"Ran because: its base activation (no conditional activation recorded)",
                u"Base activation: Only when activated - by an alert below (Triggered by) or started by hand",
                u"Activation now: Active - 2 reasons",
                u"Triggered by alert \"Disk\" (#7) - its incident 00000000000000aa, since t100, until t200",
                u"Started by you (Manual activation), since t50, until revoked",
                u"When this alert fires - it activates 2 targets",
                u"Metric Set monitor: Host - Host set every 2500 ms - for 1 h - now: Blocked",
                u"Source monitor: Syslog - /var/log/syslog - until revoked - now: Blocked",
                u"Activations of this alert in this session (25)",
                u"t100 - Active by alert \"Disk\" (#7), incident 00000000000000aa, until t200",
            }));
  EXPECT_EQ(nodes[1].kind, RelationNodeKind::incident);
  EXPECT_EQ(nodes[1].id, u"00000000000000bb");
  EXPECT_EQ(nodes[5].kind, RelationNodeKind::incident);
  EXPECT_EQ(nodes[5].id, u"00000000000000aa");
  EXPECT_EQ(nodes[8].kind, RelationNodeKind::monitor);
  EXPECT_EQ(nodes[8].id, u"m1");
  EXPECT_EQ(lines[12], u"t100 - Stopped by you: stopped by the user");
  // 20 activations are listed under their header, then how many are left out.
  EXPECT_EQ(
      std::count_if(nodes.begin(), nodes.end(), [](const RelationNode& node) { return node.parent == 10; }),
      21);
  EXPECT_EQ(lines.back(), u"... and 5 earlier (Tools > Conditional Monitoring > History...)");
}

TEST(AlertRelationsTree, SaysWhatAnInactiveAlertWaitsFor) {
  const std::vector<AlertDefinitionEntry> entries = {entry(u"a", 1, u"Errors")};
  const auto nodesFor = [&](const TargetRelations& relations) {
    ManageAlertsContext context;
    context.relations = [&](ActivationTarget, std::u16string_view) { return relations; };
    return texts(buildRelationNodes(entries, u"a", context));
  };
  TargetRelations waiting;
  waiting.activation.base = ActivationBase::whenActivated;
  waiting.state = ActivationState::inactive;
  EXPECT_EQ(nodesFor(waiting).at(3),
            u"Dormant: nothing activates it yet - another alert's Activation... can, or Start by hand");
  waiting.status.nextWindowStart = 42;
  EXPECT_EQ(nodesFor(waiting).at(3), u"Next scheduled window starts 42");
  TargetRelations blocked;
  blocked.state = ActivationState::blocked;
  blocked.status.blockedReason = u"a Heavy monitor needs your approval";
  blocked.status.zoneUnknown = true;
  EXPECT_EQ(nodesFor(blocked).at(3), u"Blocked: a Heavy monitor needs your approval");
  EXPECT_EQ(nodesFor(blocked).at(4),
            u"Blocked: the schedule's time zone is not known on this computer - it never starts");
}

}  // namespace
}  // namespace qv::app
