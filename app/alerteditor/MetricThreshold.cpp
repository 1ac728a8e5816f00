/*
 * Maps each metric unit to a fixed literal, so the returned view stays valid for the whole run.
 */
#include "app/alerteditor/MetricThreshold.h"

namespace qv::app {

std::u16string_view metricUnitSymbol(MetricUnit unit) {
  switch (unit) {
    case MetricUnit::Percent:
      return u"%";
    case MetricUnit::Bytes:
      return u"B";
    case MetricUnit::BytesPerSecond:
      return u"B/s";
    case MetricUnit::PerSecond:
      return u"/s";
    case MetricUnit::Seconds:
      return u"s";
    case MetricUnit::Count:
      return u"";
  }
  // Reached only by a value outside the listed units.
  return u"";
}

}  // namespace qv::app
