/*
 * Turns what a Metrics View has marked into tab-separated text with CRLF line ends. A range gives
 * a heading, then one line of statistics per metric with its gaps below; without a range, each
 * metric gets its sample at the cursor, or at the present time. Values are read from the metric
 * service by key, and nothing is changed in the service, the document or the view state.
 */
#include "app/metrics/MetricsRangeText.h"

#include "core/base/Format.h"
#include "core/time/DurationTicksText.h"
#include "core/time/LocalTime.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "metrics/units/SampleGaps.h"
#include "search/describe/MetricValueText.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {
namespace {

std::u16string localSeconds(std::int64_t ticks) {
  return formatLocalTime(ticks, true, false);
}

// Where the series had no data within the range, one line each, so that a pasted range does not pass
// a pause in collection or a restarted process off as a quiet stretch.
std::u16string gapLines(const MetricService& service, const MetricDefinition& metric,
                        const std::u16string& label, std::int64_t from, std::int64_t to) {
  const std::vector<MetricSample> samples = service.samplesBetween(metric.key, from, to);
  // A key the service no longer knows passes an interval of 0 to metricGaps.
  const std::optional<MetricSeriesInfo> info = service.series(metric.key);
  std::u16string text;
  for (const SampleGap& gap : metricGaps(samples, info ? info->intervalMs : 0))
    text += format(u"{}\tgap {} - {} ({})\t{}\r\n", label, localSeconds(gap.start), localSeconds(gap.end),
                   formatDurationTicks(gap.end - gap.start), gap.reason);
  return text;
}

}  // namespace

// The label callback gets a metric's position in the document's list, not its key. A range takes
// precedence over a cursor when both are set.
std::u16string metricsRangeText(const MetricService& service, const MetricsDocument& document,
                                const MetricsViewState& state,
                                const std::function<std::u16string(std::size_t)>& label) {
  const auto& metrics = document.metrics();
  std::u16string text;
  if (state.range) {
    const auto [from, to] = *state.range;
    text = format(u"{} - {} ({})\r\n", localSeconds(from), localSeconds(to), formatDurationTicks(to - from));
    for (std::size_t i = 0; i < metrics.size(); ++i) {
      const MetricStatistics stats = service.seriesRange(metrics[i].key, from, to);
      const std::u16string name = label(i);
      const MetricUnit unit = metrics[i].unit;
      // Without a single valid value there is no minimum or average to print. Delta is last minus
      // first, not the spread: values 10, 40, 25 give delta 15, although maximum and minimum lie
      // 30 apart.
      if (stats.withValue == 0)
        text += format(u"{}\tno valid samples\r\n", name);
      else
        text +=
            format(u"{}\tmin {}\tavg {}\tmax {}\tdelta {}\r\n", name, formatMetricValue(stats.minimum, unit),
                   formatMetricValue(stats.average, unit), formatMetricValue(stats.maximum, unit),
                   formatMetricValue(stats.last - stats.first, unit));
      // Added in both cases, so a metric without valid samples can still show why.
      text += gapLines(service, metrics[i], name, from, to);
    }
    return text;
  }
  // Read once before the loop, so that all metrics are asked for the same moment even without a
  // cursor.
  const std::int64_t at = state.cursor.value_or(service.now());
  text = localSeconds(at) + u"\r\n";
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    text += label(i) + u"\t";
    const std::optional<MetricSample> sample = service.sampleAt(metrics[i].key, at);
    if (!sample) {
      text += u"no sample\r\n";
      continue;
    }
    // A sample that is not valid prints the name of its state, so its number is not mistaken for a
    // measurement.
    text += sample->quality == MetricQuality::Valid ? formatMetricValue(sample->value, metrics[i].unit)
                                                    : std::u16string(metricValueStateName(sample->quality));
    // The sample's own time is printed because it can differ from the moment in the heading.
    text += u"\t" + localSeconds(sample->time) + u"\r\n";
  }
  return text;
}

}  // namespace qv::app
