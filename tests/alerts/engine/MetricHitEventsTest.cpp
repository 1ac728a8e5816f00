// A metric alert's hits as the engine turns them into events: the hit's condition text and metric name,
// decided by the alert's trigger kind like a match in a log.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "alerts/engine/AlertEngine.h"

namespace qv {
namespace {

constexpr std::int64_t kHitSecond = 10'000'000;

class CountingAction : public IAlertAction {
 public:
  std::uint32_t kind() const override { return kAlertActionNotify; }
  void onAlert(const AlertEvent& event, const AlertRule&) override { texts.push_back(event.location.text); }
  std::vector<std::u16string> texts;
};

AlertDefinition metricAlert(TriggerKind kind, bool enabled) {
  AlertDefinition alert;
  alert.id = u"a0000000000000005";
  alert.number = 5;
  alert.name = u"CPU busy";
  alert.enabled = enabled;
  alert.triggerKind = kind;
  alert.intervalMs = 60'000;
  alert.actions = {AlertActionKind::notify};
  SearchSource source;
  source.kind = SourceKind::metric;
  source.metric.object = u"Processor";
  source.metric.counter = u"% Processor Time";
  alert.condition.sources.push_back(source);
  PredicateNode node;
  node.kind = PredicateKind::metric;
  node.metricValue = 90;
  alert.condition.predicate = PredicateNode::group({node});
  return alert;
}

std::shared_ptr<const AlertMetricHit> hitAt(std::int64_t time) {
  auto hit = std::make_shared<AlertMetricHit>();
  hit->text = u"CPU > 90 % (observed 97 %)";
  hit->metricName = u"CPU (total)";
  hit->time = time;
  return hit;
}

TEST(MetricHitEventsTest, AHitBecomesAnEventNamedAfterItsMetricByTheTriggerKind) {
  std::vector<std::unique_ptr<IAlertAction>> actions;
  actions.push_back(std::make_unique<CountingAction>());
  AlertEngine engine(actions, 10);
  engine.setDefinitions({metricAlert(TriggerKind::oncePerInterval, true)});

  const std::int64_t t0 = 133'000'000'000'000'000;
  std::vector<AlertEvent> events = engine.onMetricHit(5, hitAt(t0), t0, false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].file, u"CPU (total)");
  EXPECT_EQ(events[0].count, 1u);
  EXPECT_EQ(events[0].location.time, t0);
  EXPECT_EQ(events[0].location.text, u"CPU > 90 % (observed 97 %)");
  ASSERT_NE(events[0].location.hit, nullptr);
  EXPECT_TRUE(events[0].unread);
  EXPECT_EQ(static_cast<const CountingAction&>(*actions[0]).texts.size(), 1u);

  // Within the interval the next hit is held back and counted into the one after it.
  EXPECT_TRUE(engine.onMetricHit(5, hitAt(t0 + kHitSecond), t0 + kHitSecond, false).empty());
  events = engine.onMetricHit(5, hitAt(t0 + 61 * kHitSecond), t0 + 61 * kHitSecond, true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].count, 2u);
  EXPECT_FALSE(events[0].unread);

  // No rule, no hit, or a disabled rule: nothing.
  EXPECT_TRUE(engine.onMetricHit(6, hitAt(t0), t0, false).empty());
  EXPECT_TRUE(engine.onMetricHit(5, nullptr, t0 + 200 * kHitSecond, false).empty());
  engine.setDefinitions({metricAlert(TriggerKind::everyMatch, false)});
  EXPECT_TRUE(engine.onMetricHit(5, hitAt(t0), t0 + 300 * kHitSecond, false).empty());
}

}  // namespace
}  // namespace qv
