/*
 * Builds the text that names a counter in English and, where this Windows calls it something else,
 * puts the local name on a line above.
 */
#include "app/metricspicker/CounterNameTooltip.h"

namespace qv::app {

std::u16string counterNameTooltip(const MetricDefinition& metric, const CounterNames& local) {
  if (metric.localized)
    return u"This Windows: " + metric.object + u" \\ " + metric.counter + u" (no English name was found)";
  const std::u16string english = u"English: " + metric.object + u" \\ " + metric.counter;
  const bool counterDiffers = !local.counter.empty() && local.counter != metric.counter;
  const bool objectDiffers = !local.object.empty() && local.object != metric.object;
  if (!counterDiffers && !objectDiffers) return english;
  // A half without a local name falls back to the metric's own, so this line may mix the two.
  return u"This Windows: " + (local.object.empty() ? metric.object : local.object) + u" \\ " +
         (local.counter.empty() ? metric.counter : local.counter) + u"\n" + english;
}

}  // namespace qv::app
