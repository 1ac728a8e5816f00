// The text Copy puts on the clipboard from a Metrics View: statistics over a range, values at the
// cursor, and what a series without a valid sample says instead.

#include "app/metrics/MetricsRangeText.h"

#include <gtest/gtest.h>

#include "app/metricsets/MetricsTitle.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/window/QtWaitFor.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {
namespace {

TEST(MetricsRangeTextTest, ARangeGivesStatisticsAndACursorGivesValues) {
  auto provider = std::make_shared<test::FakeMetricProvider>();
  const MetricDefinition load = test::fakeMetric(u"Load");
  const MetricDefinition gone = test::fakeMetric(u"Gone");
  provider->log->values[load.counter] = 7;
  provider->log->refused[gone.counter] = ErrorKind::NotFound;
  TaskExecutor executor(1, false);
  MetricService service(provider, &executor, {});
  ASSERT_TRUE(service.addConsumer(u"test", {load, gone}, 1000).hasValue());
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto series = service.series(load.key);
    return series && series->sampleCount >= 1;
  }));
  MetricsDocumentInit init;
  init.title = u"t";
  init.metrics = {load, gone};
  auto document = MetricsDocument::create(1, init);
  ASSERT_TRUE(document.hasValue());
  const auto label = [&](std::size_t i) { return document->metrics()[i].name; };

  MetricsViewState state;
  // One reading of the clock: the order of two in one call is the compiler's.
  const auto now = service.now();
  state.range = std::make_pair(now - 600'000'000, now);
  std::u16string text = metricsRangeText(service, *document, state, label);
  EXPECT_NE(text.find(u" (60 s)\r\nLoad\tmin 7\tavg 7\tmax 7\tdelta 0\r\nGone\tno valid samples\r\n"),
            std::u16string::npos)
      << utf16ToUtf8(text);
  // The refused counter's samples are one run without a value; the valid series has no gap.
  EXPECT_NE(text.find(u"\r\nGone\tgap "), std::u16string::npos);
  EXPECT_NE(text.find(u"\tnoValue\r\n"), std::u16string::npos);
  EXPECT_EQ(text.find(u"Load\tgap"), std::u16string::npos);

  state.range.reset();
  state.cursor = service.now() - 36'000'000'000;
  text = metricsRangeText(service, *document, state, label);
  EXPECT_NE(text.find(u"\r\nLoad\tno sample\r\nGone\tno sample\r\n"), std::u16string::npos);
  state.cursor.reset();
  text = metricsRangeText(service, *document, state, label);
  EXPECT_NE(text.find(u"\r\nLoad\t7\t"), std::u16string::npos);
  // A counter that cannot be added says its state instead of a value.
  const auto goneSeries = service.series(gone.key);
  ASSERT_TRUE(goneSeries && goneSeries->newest);
  EXPECT_NE(
      text.find(u"\r\nGone\t" + std::u16string(metricValueStateName(goneSeries->newest->quality)) + u"\t"),
      std::u16string::npos);
  service.stopAll();
}

TEST(MetricsTitleTest, TheTitleNamesTheSetsAndProcessesThatMakeUpTheList) {
  const std::vector<MetricDefinition> host = hostBasicsSet().metrics;
  const MetricDefinition web = makeMetricDefinition(u"Process", u"Working Set", u"nginx");
  const MetricDefinition webCpu = makeMetricDefinition(u"Process", u"% Processor Time", u"NGINX");
  const MetricDefinition other = makeMetricDefinition(u"System", u"Processor Queue Length", u"");
  std::vector<MetricDefinition> both = host;
  both.push_back(web);
  both.push_back(webCpu);
  EXPECT_EQ(metricsTitle({web}), u"Working Set (nginx)");
  EXPECT_EQ(metricsTitle(both), u"Host Basics + nginx");
  EXPECT_EQ(metricsTitle({web, other}), u"2 counters");
}

}  // namespace
}  // namespace qv::app
