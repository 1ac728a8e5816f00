// The relationships of an alert as Manage Alerts' tree lists them: durations in words, the alerts that
// activate it (singular and plural), what it activates, and a target deleted since.

#include <gtest/gtest.h>

#include "app/managealerts/AlertRelationsTree.h"
#include "core/text/Utf.h"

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
  std::vector<RelationNode> nodes = buildRelationNodes(one, u"b", false);
  EXPECT_EQ(texts(nodes), (std::vector<std::u16string>{
                              u"Alert definition: Slow (#2, version 1) - Warning",
                              u"Base activation: Always - it runs whenever it is enabled",
                              u"Triggered by - 1 alert can activate it when it fires",
                              u"Alert: Errors (#1) - activates it for 90 min",
                          }));
  EXPECT_EQ(nodes[0].kind, RelationNodeKind::self);
  EXPECT_EQ(nodes[3].kind, RelationNodeKind::alert);
  EXPECT_EQ(nodes[3].id, u"a");
  EXPECT_EQ(nodes[3].parent, 2);

  std::vector<AlertDefinitionEntry> two = one;
  two.push_back(entry(u"c", 3, u"Other", {activatesB}));
  two.back().definition.enabled = false;
  nodes = buildRelationNodes(two, u"b", false);
  EXPECT_EQ(nodes[2].text, u"Triggered by - 2 alerts can activate it when they fire");
  EXPECT_EQ(nodes[4].text, u"Alert: Other (#3) - activates it for 90 min (that alert is disabled)");

  // What "Errors" activates, with one target deleted since.
  std::vector<AlertDefinitionEntry> withMissing = one;
  withMissing[0].definition.onFire.push_back({ActivationTarget::alert, u"gone", 0});
  nodes = buildRelationNodes(withMissing, u"a", true);
  EXPECT_EQ(texts(nodes),
            (std::vector<std::u16string>{
                u"Alert definition: Errors (#1, version 1) - Warning",
                u"Base activation: Always - it runs whenever it is enabled",
                u"When this alert fires - it activates 2 targets",
                u"Alert: Slow (#2) - for 90 min",
                u"Missing alert gone (deleted since) - nothing is activated",
                u"Forensic Mode: activations - \"until revoked\" too - and changes here last for this "
                u"Varnek session only; nothing is saved",
            }));
  EXPECT_EQ(nodes[4].kind, RelationNodeKind::line);
}

TEST(AlertRelationsTree, NothingForAnAlertThatWasNotRead) {
  AlertDefinitionEntry unread = entry(u"a", 1, u"Errors");
  unread.loaded = false;
  EXPECT_TRUE(buildRelationNodes({unread}, u"a", false).empty());
  EXPECT_TRUE(buildRelationNodes({entry(u"a", 1, u"Errors")}, u"", false).empty());
}

}  // namespace
}  // namespace qv::app
