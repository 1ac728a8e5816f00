// A Metrics View as the source list and the current context describe it, on a fake counter provider
// whose values are known.

#include <condition_variable>
#include <mutex>

#include "core/time/TimeText.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/records/RecordToolCalls.h"
#include "metrics/definition/MetricUnits.h"
#include "support/metrics/FakeMetricProvider.h"

namespace qv::mcp::detail {
namespace {

// Replaces the base class's workspace with one that collects from a fake provider, and counts the
// collecting passes so that a test can wait for samples instead of sleeping.
class MetricSources : public test::RecordToolCalls {
 protected:
  MetricSources() {
    Workspace::Callbacks callbacks;
    // Counts a pass under the lock that the waiting test also takes, so that a pass arriving
    // between the test's check and its wait is not missed.
    callbacks.metricsChanged = [this] {
      std::lock_guard lock(mutex_);
      ++passes_;
      changed_.notify_all();
    };
    // The workspace made by the base class goes first, so that two never exist side by side on the
    // same members. The fake value is set before the new one starts, so the first pass already
    // reads 2048.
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
    // The alias is set before the styles are copied into the origin below. In the other order the
    // view would differ from its set from the start and be reported as changed.
    source.metricSet.styles.setAlias(memory_.key, u"free memory");
    source.metricSet.origin.setId = u"set-0123456789abcdef";
    // The origin is what the set held when the view was opened; a view equal to it counts as
    // unchanged.
    source.metricSet.origin.metrics = source.metricSet.metrics;
    source.metricSet.origin.styles = source.metricSet.styles;
    auto opened = workspace_->attachSource(source, {});
    EXPECT_TRUE(opened);
    return opened ? *opened : WorkspaceOpenResult{};
  }

  // The count runs from the construction of the fixture, not from this call, so waiting for a
  // number already reached returns at once. The condition is checked again on each wake-up, and
  // the wait fails after 20 seconds.
  void waitForSamples(int count) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(20), [&] { return passes_ >= count; }));
  }

  std::shared_ptr<test::FakeMetricProvider> provider_ = std::make_shared<test::FakeMetricProvider>();
  // Built in place so that the unit is already known when the view is opened: "Available Bytes"
  // gives bytes.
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
  // The quality and the start of the retained history exist only after a first pass.
  waitForSamples(1);
  const JsonNode listed = answer("varnek_list_sources", R"({"kinds":["metrics"]})");
  const JsonNode& entry = JsonNode::find(&listed, u"sources")->children.at(0);
  EXPECT_EQ(text(entry, {u"sourceId"}), sourceIdText(opened.documentId));
  EXPECT_EQ(text(entry, {u"metrics", u"name"}), u"Host");
  EXPECT_EQ(text(entry, {u"metrics", u"metricSet", u"id"}), u"set-0123456789abcdef");
  EXPECT_EQ(text(entry, {u"metrics", u"metricSet", u"changed"}), u"false");
  EXPECT_EQ(text(entry, {u"metrics", u"metricCount"}), u"2");
  // The series keep the order of the view's metrics, so the first is the memory counter with the
  // alias. The alias becomes the label, while the canonical and the localized names stay as they
  // are.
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
  // A reference to the live view state: what is set on it below is what the next context call
  // describes.
  ViewState& view = *workspace_->findView(opened.viewId);
  JsonNode context = answer("varnek_get_current_context", "{}");
  EXPECT_EQ(text(context, {u"contextKind"}), u"metrics");
  // Without a selection the member is present and null, with a reason beside it, not left out.
  EXPECT_EQ(JsonNode::find(&context, u"selectedSeries")->kind, JsonKind::Null);
  EXPECT_EQ(text(context, {u"reason"}), u"No series is selected (click a series' name)");

  waitForSamples(2);
  // Taken from the service's own clock, so that cursor and range are on the same scale as the
  // sample times.
  const std::int64_t now = workspace_->metricService().now();
  view.metrics.selected = 0;
  view.metrics.cursor = now;
  // Times count 10,000,000 to the second, so 600,000,000 is the last 60 seconds.
  view.metrics.range = std::make_pair(now - 600'000'000, now);
  context = answer("varnek_get_current_context", "{}");
  EXPECT_EQ(text(context, {u"selectedSeries", u"metricId"}), memory_.key);
  EXPECT_EQ(text(context, {u"selectedSeries", u"latest", u"value"}), u"2048");
  EXPECT_EQ(text(context, {u"selectedSeries", u"latest", u"quality"}), u"valid");
  EXPECT_EQ(text(context, {u"selectedSeries", u"atCursor", u"value"}), u"2048");
  // Passes may go on while the test runs, so the count is only checked not to be zero. The
  // constant fake value makes the maximum 2048 and the delta 0 however many samples there are.
  EXPECT_NE(text(context, {u"selectedSeries", u"rangeStatistics", u"validSamples"}), u"0");
  EXPECT_EQ(text(context, {u"selectedSeries", u"rangeStatistics", u"max"}), u"2048");
  EXPECT_EQ(text(context, {u"selectedSeries", u"rangeStatistics", u"delta"}), u"0");

  // A range before any sample: only the two counts.
  view.metrics.range = std::make_pair(now - 900'000'000, now - 800'000'000);
  // The range now runs from 90 to 80 seconds before the time taken above, earlier than the view's
  // samples. The minimum must be missing, because a 0 would read as a measured value.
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
  // No sample at all writes nothing, not even the name: "none" does not appear in the expected
  // text.
  writeSample(out, "none", std::nullopt, MetricUnit::Count);
  // The time of 10 is one microsecond after the start of 1601, which shows as .000 in
  // milliseconds. The 5.0 must not appear in the output.
  writeSample(out, "denied", MetricSample{10, 5.0, 0, MetricQuality::AccessDenied, 0}, MetricUnit::Count);
  out.endObject();
  // A sample without a valid quality never reads as a value.
  EXPECT_EQ(out.text, R"({"denied":{"time":"1601-01-01T00:00:00.000Z","quality":"denied"}})");
}

TEST_F(MetricSources, AMetricsHistoryIsReadOverAnIntervalWithItsGapsAndStatistics) {
  openView();
  waitForSamples(1);
  MetricService& service = workspace_->metricService();
  // No further pass adds to the history; it is stored after the newest sample, as passes would store it.
  service.stop();
  // Dividing drops the part below a millisecond, adding 60,000 moves a minute ahead, past the
  // samples already stored, and multiplying goes back to clock units: 123,456,789 becomes
  // 723,450,000. Without the rounding, the millisecond texts sent as "from" and "to" would not
  // meet the stored times exactly, and the last sample could fall outside the interval.
  const std::int64_t start = (service.now() / 10'000 + 60'000) * 10'000;  // a whole millisecond
  // Ten valid seconds 1..10, then one without value, then a pause of a minute, then 20.
  for (int second = 0; second < 10; ++second) {
    MetricReading reading;
    reading.quality = MetricQuality::Valid;
    reading.value = second + 1;
    ASSERT_TRUE(service.appendReadingAt(memory_.key, reading, start + second * 10'000'000LL));
  }
  // Stored at second 10: a sample that exists but has no value, which is counted apart from a time
  // without samples.
  MetricReading none;
  none.quality = MetricQuality::NotRunning;
  ASSERT_TRUE(service.appendReadingAt(memory_.key, none, start + 10 * 10'000'000LL));
  MetricReading late;
  late.quality = MetricQuality::Valid;
  late.value = 20;
  // Second 70 is a minute after the previous sample and exactly the end of the interval asked for.
  ASSERT_TRUE(service.appendReadingAt(memory_.key, late, start + 70 * 10'000'000LL));

  std::string id;  // the key as a JSON string's content: its backslashes escaped
  for (const char c : toUtf8(memory_.key)) id += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::string from = toUtf8(formatIsoUtcMillis(start));
  const std::string to = toUtf8(formatIsoUtcMillis(start + 70 * 10'000'000LL));
  const JsonNode history =
      answer("varnek_get_metric_history", "{\"metricId\":\"" + id + "\",\"from\":\"" + from + "\",\"to\":\"" +
                                              to + "\",\"maxSamples\":5}");
  EXPECT_EQ(text(history, {u"returnedCount"}), u"5");
  // Ten values, one sample without a value and the late one make 12, so both ends of the interval
  // are included and the limit of 5 does not lower the total.
  EXPECT_EQ(text(history, {u"totalInInterval"}), u"12") << toUtf8(JsonNode::toText(history));
  EXPECT_EQ(text(history, {u"truncated"}), u"true");
  // The five returned samples are those of seconds 0 to 4, so reading goes on at second 5, the
  // first sample not returned.
  EXPECT_EQ(text(history, {u"nextFrom"}), utf8ToUtf16(toUtf8(formatIsoUtcMillis(start + 5 * 10'000'000LL))));
  EXPECT_EQ(text(history, {u"interval", u"seconds"}), u"70");
  const JsonNode* gaps = JsonNode::find(&history, u"gaps");
  ASSERT_NE(gaps, nullptr);
  // Both gaps lie after the fifth sample, so they are reported for the whole interval and not only
  // for the samples returned.
  ASSERT_EQ(gaps->children.size(), 2u);
  EXPECT_EQ(text(gaps->children[0], {u"reason"}), u"noSamples");
  EXPECT_EQ(text(gaps->children[1], {u"reason"}), u"noValue");

  const JsonNode summary = answer("varnek_get_metric_summary", "{\"metricIds\":[\"" + id + "\"],\"from\":\"" +
                                                                   from + "\",\"to\":\"" + to + "\"}");
  const JsonNode& stats = JsonNode::find(&summary, u"metrics")->children.at(0);
  // The ten values and the late 20; the sample without a value stays out of this count and out of
  // the minimum.
  EXPECT_EQ(text(stats, {u"validSamples"}), u"11");
  EXPECT_EQ(text(stats, {u"samplesWithoutValue"}), u"1");
  // The quality "not running" is counted under the word "missing".
  EXPECT_EQ(text(stats, {u"withoutValue", u"missing"}), u"1");
  EXPECT_EQ(text(stats, {u"min"}), u"1");
  EXPECT_EQ(text(stats, {u"max"}), u"20");
  EXPECT_EQ(text(stats, {u"first"}), u"1");

  const JsonNode listed = answer("varnek_list_metrics", "{}");
  EXPECT_EQ(text(listed, {u"totalCount"}), u"2");
  const JsonNode current = answer("varnek_get_metric_current", "{\"metricId\":\"" + id + "\"}");
  // The metric still reads as collecting although the test stopped the service above.
  EXPECT_EQ(text(current, {u"state"}), u"collecting");
  EXPECT_EQ(text(current, {u"unitKind"}), u"bytes");

  // Apart from the unknown metric, each row is refused for its arguments: no metric, two ways of
  // giving the interval at once, an end without a start, a day plus one second (86401), half a day
  // plus one second on "around" (43201), and a time that is not a timestamp.
  const struct {
    std::string arguments;
    std::string category;
  } refused[] = {
      {"{\"metricId\":\"nothing\"}", "not_found"},
      {"{}", "invalid_arguments"},
      {"{\"metricId\":\"" + id + "\",\"lastSeconds\":60,\"from\":\"" + from + "\"}", "invalid_arguments"},
      {"{\"metricId\":\"" + id + "\",\"to\":\"" + to + "\"}", "invalid_arguments"},
      {"{\"metricId\":\"" + id + "\",\"lastSeconds\":86401}", "invalid_arguments"},
      {"{\"metricId\":\"" + id + "\",\"around\":{\"time\":\"" + from + "\",\"seconds\":43201}}",
       "invalid_arguments"},
      {"{\"metricId\":\"" + id + "\",\"from\":\"yesterday\"}", "invalid_arguments"},
  };
  for (const auto& c : refused)
    EXPECT_EQ(call("varnek_get_metric_history", c.arguments).category, c.category) << c.arguments;
  // An empty list is refused; it does not stand for all metrics.
  EXPECT_EQ(call("varnek_get_metric_summary", R"({"metricIds":[]})").category, "invalid_arguments");
}

}  // namespace
}  // namespace qv::mcp::detail
