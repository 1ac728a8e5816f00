// Text charts of samples: the summary line, the sparkline's columns and the marks and legend placed under
// it.

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "incidents/report/SampleChart.h"

namespace qv {
namespace {

// Times are ticks, 10'000'000 to the second. The charts below mostly span seconds 0 to 59 in 60
// columns, so an offset in seconds is also a column, and the expected rows rely on that.
constexpr std::int64_t kChartFirst = 134'000'000'000'000'000;
constexpr std::int64_t kChartSecond = 10'000'000;

MetricSample sampleAt(std::int64_t seconds, double value, MetricQuality quality = MetricQuality::Valid) {
  MetricSample sample;
  sample.time = kChartFirst + seconds * kChartSecond;
  sample.value = value;
  sample.quality = quality;
  return sample;
}

// Splits at "\r\n" and leaves the separator out of the lines. The text has to end with "\r\n":
// begin then lands exactly on text.size() and the loop stops. An empty text gives no lines.
std::vector<std::u16string> chartLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find(u"\r\n", begin);
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

// Alert number 3 is what the tests meet again as the mark "*A3" and as "alert #3" in the legend.
// The trace is left alone, so a test that needs conditions sets one first.
AlertOccurrence plainOccurrence(std::int64_t triggerSeconds) {
  AlertOccurrence occurrence;
  occurrence.alertNumber = 3;
  occurrence.triggered = kChartFirst + triggerSeconds * kChartSecond;
  return occurrence;
}

// The summary takes in valid samples wherever they lie, while the sparkline draws only those
// inside the span. In the third case 1, 8 and 9 give the average 18 / 3 = 6, although the 9 at
// second 120 has no column; the 100 at second 30 is not valid, so it changes neither the maximum
// nor the dot in its column.
TEST(SampleChartTest, SummaryAndSparklineCountOnlyValidSamples) {
  const std::int64_t last = kChartFirst + 59 * kChartSecond;
  const std::u16string middleDots(58, u'\u00B7');
  struct Case {
    const char* name;
    std::vector<MetricSample> samples;
    std::int64_t last;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"no valid sample", {sampleAt(1, 0, MetricQuality::WarmingUp)}, last, {u"     cpu: no valid sample"}},
      {"one sample",
       {sampleAt(0, 5)},
       last,
       {u"     cpu: min 5, average 5, max 5 (1 sample)", u"     \u2584" + middleDots + u"\u00B7",
        u"     ^ trigger"}},
      {"outside the span and not valid",
       {sampleAt(0, 1), sampleAt(59, 8), sampleAt(120, 9), sampleAt(30, 100, MetricQuality::NotRunning)},
       last,
       {u"     cpu: min 1, average 6, max 9 (3 samples)", u"     \u2581" + middleDots + u"\u2588",
        u"     ^ trigger"}},
      {"empty span",
       {sampleAt(0, 5)},
       kChartFirst,
       {u"     cpu: min 5, average 5, max 5 (1 sample)", u"     "}},
  };
  // The metric stays at its defaults; the name in the summary comes from the separate argument
  // "cpu".
  MetricDefinition metric;
  // The occurrence triggers at second 0, so its caret stands under the first column. An empty span
  // still yields the summary and the bare indent of the sparkline, but no trigger row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        chartLines(sampleChartText(plainOccurrence(0), u"cpu", metric, c.samples, kChartFirst, c.last, {})),
        c.lines);
  }
}

// A mark takes the first row where it fits. ^C1 fills columns 10 to 12 and *A3 starts at 20, hence
// the 7 blanks between them; ^C4 at second 200 lies past the chart and gets no row at all.
TEST(SampleChartTest, MarksMoveDownWhenTheyWouldTouchAndKeepTheirLegend) {
  const std::int64_t last = kChartFirst + 59 * kChartSecond;
  const std::vector<ChartMark> marks = {{u"^C1", kChartFirst + 10 * kChartSecond},
                                        {u"^C2", kChartFirst + 10 * kChartSecond},
                                        {u"^C3", kChartFirst + 13 * kChartSecond},
                                        {u"*A3", kChartFirst + 20 * kChartSecond},
                                        {u"^C4", kChartFirst + 200 * kChartSecond}};
  const std::vector<std::u16string> lines = markLines(kChartFirst, last, marks);
  // ^C3 would start right after the last character of ^C1 and of ^C2: it goes below both.
  const std::vector<std::u16string> expected = {
      std::u16string(10, u' ') + u"^C1" + std::u16string(7, u' ') + u"*A3", std::u16string(10, u' ') + u"^C2",
      std::u16string(13, u' ') + u"^C3"};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(markLines(kChartFirst, kChartFirst, marks).empty());

  // The legend finds a condition by its id, "C4" for the mark "^C4", and keeps the order in which
  // the marks are passed. A mark outside the span is still explained, with a suffix saying so.
  // Only the start and end of a line are compared, which leaves the wording of the time open.
  AlertOccurrence occurrence = plainOccurrence(20);
  occurrence.trace = AlertEvaluationTrace{};
  TraceCondition condition;
  condition.id = u"C4";
  condition.kind = 2;
  condition.description = u"\"disk full\"";
  condition.source = u"app.log";
  occurrence.trace->conditions.push_back(condition);
  const std::vector<std::u16string> legend =
      chartLegendText(occurrence, {marks[4], marks[3]}, kChartFirst, last);
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_TRUE(legend[0].starts_with(u"       ^C4    \"disk full\" in app.log - decided at "))
      << utf16ToUtf8(legend[0]);
  EXPECT_TRUE(legend[0].ends_with(u" (outside this chart)"));
  EXPECT_TRUE(legend[1].starts_with(u"       *A3    the occurrence of alert #3 (activated "));
  EXPECT_FALSE(legend[1].ends_with(u" (outside this chart)"));

  // A span of one instant draws no marks, yet a mark at that instant lies in it; one elsewhere does not.
  const std::vector<std::u16string> instant =
      chartLegendText(occurrence, {marks[4], {u"*A3", kChartFirst}}, kChartFirst, kChartFirst);
  ASSERT_EQ(instant.size(), 2u);
  EXPECT_TRUE(instant[0].ends_with(u" (outside this chart)"));
  EXPECT_FALSE(instant[1].ends_with(u" (outside this chart)")) << utf16ToUtf8(instant[1]);
}

// A condition's mark stands at the end of its range, `to`, and the alert's own mark follows at the
// trigger time. The time 42 lies far before the trigger, and chartMarks still returns it: leaving
// out what does not fit the chart is up to markLines.
TEST(SampleChartTest, MarksComeFromContributingConditionsOfTheChartsMetric) {
  AlertOccurrence occurrence = plainOccurrence(5);
  occurrence.trace = AlertEvaluationTrace{};
  MetricDefinition cpu;
  cpu.object = u"Processor";
  cpu.counter = u"% Processor Time";
  MetricDefinition memory;
  memory.object = u"Memory";
  memory.counter = u"Available Bytes";
  const auto metricCondition = [](std::u16string id, const MetricDefinition& metric, std::int64_t to) {
    TraceCondition condition;
    condition.id = std::move(id);
    condition.kind = kTraceKindMetric;
    condition.metric = metric;
    condition.contributed = true;
    condition.evaluated = 1;
    condition.to = to;
    return condition;
  };
  // The root contributed too, but it is given no metric and so must leave no mark.
  TraceCondition root;
  root.id = u"G1";
  root.contributed = true;
  // C2 differs from C1 in its metric and time only, so its absence below shows that the metric's
  // identity decides.
  occurrence.trace->conditions = {root, metricCondition(u"C1", cpu, 42), metricCondition(u"C2", memory, 43)};
  const std::vector<ChartMark> marks = chartMarks(occurrence, instanceIdentity(cpu));
  const std::vector<ChartMark> expected = {{u"^C1", 42}, {u"*A3", occurrence.triggered}};
  EXPECT_EQ(marks, expected);
}

}  // namespace
}  // namespace qv
