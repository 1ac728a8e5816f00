/*
 * Checks how alerts on metrics are decided from sampled values. Setting the definitions makes the
 * evaluator a consumer of the metrics it needs, the service samples a fake provider on its own
 * threads, and evaluate compares the newest samples with the conditions. A hit comes out only when
 * a condition turns true, so each step sets a value, waits for a new sample and evaluates again.
 */
#include "alerts/metrics/AlertEvaluator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "metrics/service/MetricService.h"
#include "support/metrics/FakeMetricProvider.h"

namespace qv {
namespace {

using test::fakeMetric;

// The source is an index into the definition's condition.sources. The comparison is "greater
// than".
PredicateNode metricNode(std::uint32_t source, double threshold) {
  PredicateNode node;
  node.kind = PredicateKind::metric;
  node.source = source;
  node.metricOp = CompareOp::gt;
  node.metricValue = threshold;
  return node;
}

AlertDefinition cpuAlert(const MetricDefinition& metric) {
  AlertDefinition alert;
  alert.id = u"a0000000000000007";
  alert.number = 7;
  alert.name = u"CPU";
  SearchSource source;
  source.kind = SourceKind::metric;
  source.metric = metric;
  alert.condition.sources.push_back(source);
  alert.condition.predicate = PredicateNode::group({metricNode(0, 50)});
  return alert;
}

// Holds one CPU metric and the service that samples it; setValue and waitForNewSample drive the
// value from the test's thread.
class AlertEvaluatorTest : public ::testing::Test {
 protected:
  void setValue(double value) {
    // The service reads the values from its own threads, hence the lock.
    std::lock_guard lock(provider->log->mutex);
    provider->log->values[cpu.counter] = value;
  }

  // Waits for a sample newer than the last one seen, so that the next decision sees the new value.
  bool waitForNewSample() {
    // The 20 seconds only bound a failing run; the loop returns with the first sample newer than
    // lastSeen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      const auto series = service.series(cpu.key);
      if (series && series->newest && series->newest->time > lastSeen) {
        lastSeen = series->newest->time;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  const MetricDefinition cpu = fakeMetric(u"% Processor Time", u"_Total");
  // Declared before the service, which is built from the provider and the executor and so must
  // also be destroyed before them.
  std::shared_ptr<test::FakeMetricProvider> provider = std::make_shared<test::FakeMetricProvider>();
  TaskExecutor executor{2, false};
  MetricService service{provider, &executor, [] {}};
  std::int64_t lastSeen = 0;
};

TEST_F(AlertEvaluatorTest, AnAlertFiresWhenItsConditionTurnsTrueAndAgainOnlyAfterItWasFalse) {
  setValue(80);
  AlertEvaluator evaluator(service, nullptr);
  evaluator.setDefinitions({cpuAlert(cpu)});
  ASSERT_TRUE(evaluator.collects(7));
  // The consumer's label is "alert: " followed by the alert's name.
  EXPECT_EQ(service.series(cpu.key)->consumers, std::vector<std::u16string>{u"alert: CPU"});

  // Before any sample the alert is undecided and does not fire. The service samples on its own threads,
  // so a sample may come in while this is asked: only a series still empty afterwards proves none was seen.
  std::vector<AlertEvaluator::Hit> hits = evaluator.evaluate(service.now());
  if (const auto series = service.series(cpu.key); !series->newest) {
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(evaluator.statuses().at(0).result, kConditionUnknown);
  }
  if (hits.empty()) {
    ASSERT_TRUE(waitForNewSample());
    hits = evaluator.evaluate(service.now());
  } else {
    // The first evaluation has already fired, and a second one would give nothing. Its sample is
    // remembered so that the next wait asks for a newer one.
    lastSeen = service.series(cpu.key)->newest->time;
  }
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].first, 7u);
  const AlertMetricHit& hit = *hits[0].second;
  EXPECT_EQ(hit.metricName, u"% Processor Time");
  EXPECT_TRUE(hit.hasValue);
  EXPECT_EQ(hit.value, 80.0);
  ASSERT_EQ(hit.conditions.size(), 1u);
  EXPECT_EQ(hit.conditions[0].id, u"C1");
  EXPECT_NE(hit.text.find(u"(observed "), std::u16string::npos);
  EXPECT_EQ(evaluator.statuses().at(0).result, kConditionTrue);

  // Still true: no second hit.
  EXPECT_TRUE(evaluator.evaluate(service.now()).empty());
  setValue(10);
  ASSERT_TRUE(waitForNewSample());
  EXPECT_TRUE(evaluator.evaluate(service.now()).empty());
  // With 10 the condition "above 50" is false, which arms the alert again: the 90 that follows
  // gives a new hit.
  EXPECT_EQ(evaluator.statuses().at(0).result, kConditionFalse);
  setValue(90);
  ASSERT_TRUE(waitForNewSample());
  EXPECT_EQ(evaluator.evaluate(service.now()).size(), 1u);

  // The same version keeps the armed state; a dropped alert stops its collection.
  evaluator.setDefinitions({cpuAlert(cpu)});
  // The value is still 90. If setting the same definition again reset the state, this would fire a
  // second time.
  EXPECT_TRUE(evaluator.evaluate(service.now()).empty());
  evaluator.setDefinitions({});
  EXPECT_FALSE(evaluator.collects(7));
  EXPECT_TRUE(service.series(cpu.key)->consumers.empty());
}

TEST_F(AlertEvaluatorTest, AConditionOnAMissingSourceDropsTheMetricConditionsButNotTheEvidence) {
  AlertDefinition alert = cpuAlert(cpu);
  // The alert has one source, so index 3 names nothing. The whole predicate is dropped, including
  // the valid node on source 0: no status exists and the CPU metric is not collected.
  alert.condition.predicate = PredicateNode::group({metricNode(0, 50), metricNode(3, 50)});
  CaptureItem evidence;
  evidence.kind = CaptureKind::metrics;
  evidence.set = u"Gone";
  const MetricDefinition memory = fakeMetric(u"Available MBytes");
  // The item names a set that does not exist and also lists a metric itself. That list is used
  // instead, so the alert still collects, and the note says which set was not found.
  evidence.metrics = {memory};
  alert.capture = {evidence};
  AlertEvaluator evaluator(service, nullptr);
  evaluator.setDefinitions({alert});
  EXPECT_TRUE(evaluator.statuses().empty());
  ASSERT_TRUE(evaluator.collects(7));
  EXPECT_TRUE(service.series(memory.key).has_value());
  EXPECT_FALSE(service.series(cpu.key).has_value());

  const auto [metrics, note] = evaluator.metricsForCaptureItem(evidence);
  EXPECT_EQ(note, u"the Metric Set \"Gone\" does not exist");
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics[0].key, memory.key);
}

}  // namespace
}  // namespace qv
