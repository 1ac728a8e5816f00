/*
 * Builds a metric definition from its parts and derives its unit from the counter's name.
 * makeMetricDefinition fills the fields, lets unitFromCounterName set unit and scale, then
 * computes the key; metricUnitText gives the text shown for a unit.
 */
#include "metrics/definition/MetricUnits.h"

#include "core/text/find/CaseText.h"

namespace qv {
namespace {

bool containsNoCase(std::u16string_view text, std::u16string_view needle) {
  return findIgnoreCase(text, needle).has_value();
}

}  // namespace

void unitFromCounterName(MetricDefinition& definition) {
  const std::u16string_view counter = definition.counter;
  // Only the MBytes and KBytes branches set another scale, so a definition used again would
  // otherwise keep its old factor.
  definition.scale = 1.0;
  // The first match wins, so narrow tests stand before wide ones: "Disk Bytes/sec" also contains
  // "/sec" and "Bytes" and must be caught before either is tested alone.
  if (counter.starts_with(u"%")) {
    definition.unit = MetricUnit::Percent;
  } else if (containsNoCase(counter, u"sec/")) {
    definition.unit = MetricUnit::Seconds;
  } else if (containsNoCase(counter, u"Bytes") && containsNoCase(counter, u"/sec")) {
    definition.unit = MetricUnit::BytesPerSecond;
  } else if (containsNoCase(counter, u"/sec")) {
    definition.unit = MetricUnit::PerSecond;
  } else if (containsNoCase(counter, u"MBytes")) {
    definition.unit = MetricUnit::Bytes;
    // MetricSeries::append multiplies by this scale: "Available MBytes" at 512 is stored as
    // 536870912 bytes.
    definition.scale = 1048576.0;
  } else if (containsNoCase(counter, u"KBytes")) {
    definition.unit = MetricUnit::Bytes;
    definition.scale = 1024.0;
  } else if (containsNoCase(counter, u"Bytes") || startsWithNoCase(counter, u"Working Set") ||
             equalsIgnoreCase(counter, u"Commit Limit")) {
    // Working Set and Commit Limit counters are in bytes although their names do not say so.
    definition.unit = MetricUnit::Bytes;
  } else if (equalsIgnoreCase(counter, u"Elapsed Time") || equalsIgnoreCase(counter, u"System Up Time")) {
    definition.unit = MetricUnit::Seconds;
  } else {
    definition.unit = MetricUnit::Count;
  }
}

MetricDefinition makeMetricDefinition(std::u16string_view object, std::u16string_view counter,
                                      std::u16string_view instance, std::u16string_view label) {
  MetricDefinition definition;
  definition.object = object;
  definition.counter = counter;
  definition.instance = instance;
  definition.policy =
      object == u"Process" && !instance.empty() ? MetricPolicy::FollowName : MetricPolicy::Fixed;
  // Needs the counter, which is set above.
  unitFromCounterName(definition);
  if (!label.empty()) {
    definition.name = label;
  } else {
    definition.name = definition.counter;
    if (!instance.empty()) definition.name += u" (" + definition.instance + u")";
  }
  // The key is computed from the definition, so it comes after the fields are filled.
  definition.key = instanceIdentity(definition);
  return definition;
}

std::u16string_view metricUnitText(MetricUnit unit) {
  switch (unit) {
    case MetricUnit::Percent:
      return u"%";
    case MetricUnit::Bytes:
      return u"bytes";
    case MetricUnit::BytesPerSecond:
      return u"bytes/s";
    case MetricUnit::PerSecond:
      return u"/s";
    case MetricUnit::Seconds:
      return u"s";
    case MetricUnit::Count:
      break;
  }
  return {};
}

}  // namespace qv
