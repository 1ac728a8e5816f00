/*
 * Builds tab-separated text with one line per series under a heading line with the time. A
 * selected range takes precedence over the cursor: it gives statistics from the service, while the
 * other branch looks up a single sample per series. Series without data keep their line, so the
 * lines match the document's metrics one to one.
 */
#include "app/metricsframe/MetricsRangeText.h"

#include "core/base/Format.h"
#include "core/time/DurationTicksText.h"
#include "core/time/LocalTime.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "search/describe/MetricValueText.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {
namespace {

std::u16string localSeconds(std::int64_t ticks) {
  return formatLocalTime(ticks, true, false);
}

}  // namespace

std::u16string metricsRangeText(const MetricService& service, const MetricsDocument& document,
                                const MetricsViewState& state,
                                const std::function<std::u16string(std::size_t)>& label) {
  const auto& metrics = document.metrics();
  std::u16string text;
  if (state.range) {
    const auto [from, to] = *state.range;
    text = format(u"{} - {} ({})\r\n", localSeconds(from), localSeconds(to), formatDurationTicks(to - from));
    for (std::size_t i = 0; i < metrics.size(); ++i) {
      const MetricStatistics stats = service.rangeStatistics(metrics[i].key, from, to);
      // Without a valid sample there is no minimum or average to print.
      if (stats.withValue == 0) {
        text += format(u"{}\tno valid samples\r\n", label(i));
        continue;
      }
      const MetricUnit unit = metrics[i].unit;
      text +=
          format(u"{}\tmin {}\tavg {}\tmax {}\tdelta {}\r\n", label(i),
                 formatMetricValue(stats.minimum, unit), formatMetricValue(stats.average, unit),
                 formatMetricValue(stats.maximum, unit), formatMetricValue(stats.last - stats.first, unit));
    }
    return text;
  }
  // The time is fixed once, so all series are read at the same moment even if the service's clock
  // moves on.
  const std::int64_t at = state.cursor.value_or(service.now());
  text = localSeconds(at) + u"\r\n";
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    text += label(i) + u"\t";
    const std::optional<MetricSample> sample = service.sampleAtOrBefore(metrics[i].key, at);
    if (!sample) {
      text += u"no sample\r\n";
      continue;
    }
    // A sample without a valid value shows the name of its state instead of a number.
    text += sample->quality == MetricQuality::Valid ? formatMetricValue(sample->value, metrics[i].unit)
                                                    : std::u16string(metricValueStateName(sample->quality));
    // The sample's own time is given because it may be older than the heading: the lookup takes
    // the latest one at or before `at`.
    text += u"\t" + localSeconds(sample->time) + u"\r\n";
  }
  return text;
}

}  // namespace qv::app
