// A Metrics View as the source list and the current context describe it, on a fake counter provider
// whose values are known.

#include <condition_variable>
#include <mutex>

#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/records/RecordToolCalls.h"
#include "metrics/definition/MetricUnits.h"
#include "support/FakeMetricProvider.h"

namespace qv::mcp::detail {
namespace {

class MetricSources : public test::RecordToolCalls {
 protected:
  MetricSources() {
    Workspace::Callbacks callbacks;
    callbacks.metricsChanged = [this] {
      std::lock_guard lock(mutex_);
      ++passes_;
      changed_.notify_all();
    };
    workspace_.reset();
    provider_->log->values[u"Available Bytes"] = 2048;
    workspace_ = std::make_unique<Workspace>(Settings(), first_, second_, std::move(callbacks), provider_);
  }

  // A view of two metrics opened from a Metric Set, the first with an alias.
  WorkspaceOpenResult openView() {
    SourceDescriptor source;
    source.kind = DocumentKind::Metrics;
    source.metricSet.title = u"Host";
    source.metricSet.metrics = {memory_, test::fakeMetric(u"% Processor Time", u"_Total")};
    source.metricSet.styles.setAlias(memory_.key, u"free memory");
    source.metricSet.origin.setId = u"set-0123456789abcdef";
    source.metricSet.origin.metrics = source.metricSet.metrics;
    source.metricSet.origin.styles = source.metricSet.styles;
    auto opened = workspace_->attachSource(source, {});
    EXPECT_TRUE(opened);
    return opened ? *opened : WorkspaceOpenResult{};
  }

  void waitForSamples(int count) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(20), [&] { return passes_ >= count; }));
  }

  std::shared_ptr<test::FakeMetricProvider> provider_ = std::make_shared<test::FakeMetricProvider>();
  MetricDefinition memory_ = [] {
    MetricDefinition definition = test::fakeMetric(u"Available Bytes");
    unitFromCounterName(definition);
    return definition;
  }();
  std::mutex mutex_;
  std::condition_variable changed_;
  int passes_ = 0;
};

TEST_F(MetricSources, AViewIsListedWithItsSetSeriesAndRetainedHistory) {
  const WorkspaceOpenResult opened = openView();
  waitForSamples(1);
  const JsonNode listed = answer("varnek_list_sources", R"({"kinds":["metrics"]})");
  const JsonNode& entry = JsonNode::find(&listed, u"sources")->children.at(0);
  EXPECT_EQ(text(entry, {u"sourceId"}), sourceIdText(opened.documentId));
  EXPECT_EQ(text(entry, {u"metrics", u"name"}), u"Host");
  EXPECT_EQ(text(entry, {u"metrics", u"metricSet", u"id"}), u"set-0123456789abcdef");
  EXPECT_EQ(text(entry, {u"metrics", u"metricSet", u"changed"}), u"false");
  EXPECT_EQ(text(entry, {u"metrics", u"metricCount"}), u"2");
  const JsonNode& series = JsonNode::find(JsonNode::find(&entry, u"metrics"), u"series")->children.at(0);
  EXPECT_EQ(text(series, {u"metricId"}), memory_.key);
  EXPECT_EQ(text(series, {u"canonicalName"}), u"Fake \\ Available Bytes");
  EXPECT_EQ(text(series, {u"alias"}), u"free memory");
  EXPECT_EQ(text(series, {u"label"}), u"free memory");
  EXPECT_EQ(text(series, {u"localizedName"}), u"Local object \\ local Available Bytes");
  EXPECT_EQ(text(series, {u"unit"}), u"bytes");
  EXPECT_EQ(text(series, {u"unitKey"}), u"bytes");
  EXPECT_EQ(text(series, {u"definition", u"counter"}), u"Available Bytes");
  EXPECT_EQ(text(series, {u"quality"}), u"valid");
  EXPECT_FALSE(text(entry, {u"metrics", u"retainedHistory", u"from"}).empty());

  // Renaming a series moves the view away from its set.
  workspace_->documentById(opened.documentId)->setSeriesName(0, u"other");
  const JsonNode again = answer("varnek_list_sources", R"({"kinds":["metrics"]})");
  EXPECT_EQ(text(JsonNode::find(&again, u"sources")->children.at(0), {u"metrics", u"metricSet", u"changed"}),
            u"true");
}

TEST_F(MetricSources, TheSelectedSeriesCarriesItsLatestSampleAndRangeStatistics) {
  const WorkspaceOpenResult opened = openView();
  ViewState& view = *workspace_->findView(opened.viewId);
  JsonNode context = answer("varnek_get_current_context", "{}");
  EXPECT_EQ(text(context, {u"contextKind"}), u"metrics");
  EXPECT_EQ(JsonNode::find(&context, u"selectedSeries")->kind, JsonKind::Null);
  EXPECT_EQ(text(context, {u"reason"}), u"No series is selected (click a series' name)");

  waitForSamples(2);
  const std::int64_t now = workspace_->metricService().now();
  view.metrics.selected = 0;
  view.metrics.cursor = now;
  view.metrics.range = std::make_pair(now - 600'000'000, now);
  context = answer("varnek_get_current_context", "{}");
  EXPECT_EQ(text(context, {u"selectedSeries", u"metricId"}), memory_.key);
  EXPECT_EQ(text(context, {u"selectedSeries", u"latest", u"value"}), u"2048");
  EXPECT_EQ(text(context, {u"selectedSeries", u"latest", u"quality"}), u"valid");
  EXPECT_EQ(text(context, {u"selectedSeries", u"atCursor", u"value"}), u"2048");
  EXPECT_NE(text(context, {u"selectedSeries", u"rangeStatistics", u"validSamples"}), u"0");
  EXPECT_EQ(text(context, {u"selectedSeries", u"rangeStatistics", u"max"}), u"2048");
  EXPECT_EQ(text(context, {u"selectedSeries", u"rangeStatistics", u"delta"}), u"0");

  // A range before any sample: only the two counts.
  view.metrics.range = std::make_pair(now - 900'000'000, now - 800'000'000);
  context = answer("varnek_get_current_context", "{}");
  EXPECT_EQ(text(context, {u"selectedSeries", u"rangeStatistics", u"validSamples"}), u"0");
  EXPECT_EQ(
      JsonNode::find(JsonNode::find(JsonNode::find(&context, u"selectedSeries"), u"rangeStatistics"), u"min"),
      nullptr);
}

TEST(MetricWords, UnitsQualitiesAndSamples) {
  EXPECT_EQ(metricUnitName(MetricUnit::PerSecond), "perSecond");
  EXPECT_EQ(metricUnitName(static_cast<MetricUnit>(9)), "count");
  EXPECT_EQ(qualityName(MetricQuality::WarmingUp), "warmup");
  EXPECT_EQ(qualityName(MetricQuality::Unavailable), "error");
  JsonOut out;
  out.beginObject();
  writeSample(out, "none", std::nullopt, MetricUnit::Count);
  writeSample(out, "denied", MetricSample{10, 5.0, 0, MetricQuality::AccessDenied, 0}, MetricUnit::Count);
  out.endObject();
  // A sample without a valid quality never reads as a value.
  EXPECT_EQ(out.text, R"({"denied":{"time":"1601-01-01T00:00:00.000Z","quality":"denied"}})");
}

}  // namespace
}  // namespace qv::mcp::detail
