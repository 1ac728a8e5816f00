/*
 * Gives the display text for the quality of a metric reading.
 */
#include "metrics/provider/MetricReading.h"

namespace qv {

std::u16string_view metricValueStateName(MetricQuality quality) {
  switch (quality) {
    case MetricQuality::Valid:
      return u"valid";
    case MetricQuality::WarmingUp:
      return u"warming up";
    case MetricQuality::NotRunning:
      return u"not running";
    case MetricQuality::AccessDenied:
      return u"access denied";
    case MetricQuality::Unavailable:
      // Unavailable shares the final return with any value outside the enumeration, so the text is
      // never empty.
      break;
  }
  return u"unavailable";
}

}  // namespace qv
