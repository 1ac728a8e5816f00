/*
 * Builds tooltip text from the names passed in, with no lookup of its own. Both functions settle
 * the case without an English name first, then add the system's wording only where it differs from
 * the English.
 */
#include "app/views/metrics/CounterNameTooltip.h"

namespace qv::app {

std::u16string counterNameTooltip(const MetricDefinition& metric, const CounterNames& local) {
  if (metric.localized)
    return u"This system: " + metric.object + u" \\ " + metric.counter + u" (no English name was found)";
  const std::u16string english = u"English: " + metric.object + u" \\ " + metric.counter;
  // An empty local name means unknown, not different, so it can't bring up the second line.
  const bool counterDiffers = !local.counter.empty() && local.counter != metric.counter;
  const bool objectDiffers = !local.object.empty() && local.object != metric.object;
  if (!counterDiffers && !objectDiffers) return english;
  // One differing part is enough to get here; the other may still be empty.
  return u"This system: " + (local.object.empty() ? metric.object : local.object) + u" \\ " +
         (local.counter.empty() ? metric.counter : local.counter) + u"\n" + english;
}

std::u16string catalogItemTooltip(const CatalogEntry& entry) {
  if (entry.englishName.empty())
    return u"This system: " + entry.name + u"\n(no English name was found: kept in this system's language)";
  std::u16string text = entry.englishName == entry.name
                            ? u"English: " + entry.englishName
                            : u"This system: " + entry.name + u"\nEnglish: " + entry.englishName;
  if (!entry.counterSet.empty()) text += u"\nPerfLib V2 counter set {" + entry.counterSet + u"}";
  return text;
}

}  // namespace qv::app
