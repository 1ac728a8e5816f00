/*
 * Runs documents against a real metric service with a fake provider behind it. Opening a document
 * registers a consumer, renaming it or changing its interval is passed on to the service, and
 * destroying it takes the consumer away again. Since no executor is given, the tests look at
 * registrations and styles, never at samples.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "metrics/document/MetricSetKey.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "support/metrics/FakeMetricProvider.h"

namespace qv {
namespace {

using test::fakeMetric;

class MetricsDocumentServiceTest : public ::testing::Test {
 protected:
  // Leaves the interval at its default, which the service accepts; a test that wants a refusal
  // changes it.
  MetricsDocumentInit hostInit() const {
    MetricsDocumentInit init;
    init.title = u"Host";
    init.metrics = {cpu, memory};
    return init;
  }

  const MetricDefinition cpu = fakeMetric(u"% Processor Time", u"_Total");
  const MetricDefinition memory = fakeMetric(u"Available Bytes");
  // No executor: the consumers are registered, nothing is sampled.
  MetricService service{std::make_shared<test::FakeMetricProvider>(), nullptr, {}};
};

TEST_F(MetricsDocumentServiceTest, TheDocumentCollectsUntilItGoes) {
  auto document = MetricsDocument::open(7, hostInit(), service);
  ASSERT_TRUE(document);
  EXPECT_EQ((*document)->id(), 7u);
  EXPECT_NE((*document)->consumerId(), 0u);
  // The consumer's label is the document's tab text, "Metrics: " and the title, so a rename must
  // show up in each of its series.
  EXPECT_EQ(service.series(cpu.key)->consumers, (std::vector<std::u16string>{u"Metrics: Host"}));

  (*document)->rename(u"Machine");
  EXPECT_EQ(service.series(memory.key)->consumers, (std::vector<std::u16string>{u"Metrics: Machine"}));
  ASSERT_TRUE((*document)->setInterval(5000));
  // The document takes milliseconds while the service answers in seconds.
  EXPECT_EQ(service.intervalSeconds(cpu.key), 5u);

  // Destroys the document while the service is still alive, so the counts below show what its end
  // left behind.
  document->reset();
  EXPECT_EQ(service.statusSummary().consumers, 0u);
  EXPECT_EQ(service.statusSummary().activeSeries, 0u);
}

// A series taken out of the list takes its colour and name with it: added back, it is a new series
// with its own name and an automatic colour.
TEST_F(MetricsDocumentServiceTest, ARemovedSeriesLeavesItsColourAndNameBehind) {
  auto document = MetricsDocument::open(3, hostInit(), service);
  ASSERT_TRUE(document);
  MetricsDocument& metrics = **document;
  metrics.setSeriesName(0, u"My CPU");
  // Copied after the name was set, so that writing the whole styles back keeps "My CPU" for the
  // removal to clear.
  SeriesStyles styles = metrics.styles();
  styles.setColor(cpu.key, 0xE15759);
  styles.setAlias(memory.key, u"Free");
  metrics.setStyles(styles);
  ASSERT_TRUE(metrics.setMetrics({memory}));
  EXPECT_TRUE(metrics.styles().get(cpu.key).alias.empty());
  EXPECT_FALSE(metrics.styles().get(cpu.key).hasColor);
  EXPECT_EQ(metrics.styles().get(memory.key).alias, u"Free");  // a kept series keeps its own
  // Styles are found by key, so an entry left over from before would reappear here.
  ASSERT_TRUE(metrics.setMetrics({memory, cpu}));
  EXPECT_TRUE(metrics.styles().get(cpu.key).alias.empty());
  EXPECT_FALSE(metrics.styles().get(cpu.key).hasColor);
}

TEST_F(MetricsDocumentServiceTest, TheServiceRefusalIsTheError) {
  MetricsDocumentInit tooLong = hostInit();
  // 1500 ms is not one of the accepted intervals.
  tooLong.intervalMs = 1500;
  EXPECT_EQ(MetricsDocument::open(1, tooLong, service).error(),
            makeError(ErrorKind::InvalidArgument, "metric interval"));
  // After the stop even a valid document is refused, with Cancelled instead of InvalidArgument.
  service.stop();
  EXPECT_EQ(MetricsDocument::open(1, hostInit(), service).error(),
            makeError(ErrorKind::Cancelled, "metrics stopping"));
}

TEST_F(MetricsDocumentServiceTest, SetKeysIgnoreOrderAndRepeats) {
  const std::u16string key = metricSetKey(u"Host", {cpu, memory});
  // Another order and a repeated metric give the same key, while the title and the set of metrics
  // both count.
  EXPECT_EQ(metricSetKey(u"Host", {memory, cpu, memory}), key);
  EXPECT_NE(metricSetKey(u"Other", {cpu, memory}), key);
  EXPECT_NE(metricSetKey(u"Host", {cpu}), key);
}

}  // namespace
}  // namespace qv
