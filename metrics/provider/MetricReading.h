#pragma once
// What a metric query yields for one counter in one sampling pass, and how good that value is.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class MetricQuality : std::uint8_t {
  Valid = 0,
  WarmingUp = 1,   // a two-sample counter has no earlier raw value yet, or could not be calculated yet
  NotRunning = 2,  // the instance or the process is not there
  AccessDenied = 3,
  Unavailable = 4,  // anything else
};

// "valid", "warming up", "not running", "access denied", "unavailable".
std::u16string_view metricValueStateName(MetricQuality quality);

struct MetricReading {
  std::uint32_t metricId = 0;
  double value = 0;  // 0 unless the quality is Valid
  MetricQuality quality = MetricQuality::Unavailable;
  std::uint32_t processId = 0;  // the process the value belongs to; 0 when bound to none or not known
  std::uint32_t status = 0;     // explains a quality other than Valid; 0 when nothing does
};

// The object and counter names as this system names them in its own language; empty when unknown.
struct CounterNames {
  std::u16string object;
  std::u16string counter;

  friend bool operator==(const CounterNames&, const CounterNames&) = default;
};

}  // namespace qv
