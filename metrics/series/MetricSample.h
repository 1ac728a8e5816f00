#pragma once
// One sample of a metric series, and what the series' read operations give back.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/provider/MetricReading.h"

namespace qv {

enum MetricSampleFlag : std::uint8_t {
  kSampleAfterGap = 1,          // more than two and a half intervals since the previous sample
  kSampleProcessRestarted = 2,  // the value belongs to another process than the previous one
  kSampleTimeClamped = 4,       // the clock went back and the sample took the newest time instead
};

struct MetricSample {
  std::int64_t time = 0;  // 100-ns ticks since 1601 UTC
  double value = 0;       // already scaled; 0 unless the quality is Valid
  std::uint32_t sequence = 0;
  MetricQuality quality = MetricQuality::Unavailable;
  std::uint8_t flags = 0;

  friend bool operator==(const MetricSample&, const MetricSample&) = default;
};

struct MetricSeriesInfo {
  MetricDefinition definition;
  std::uint64_t intervalMs = 0;           // 0 while stopped
  std::vector<std::u16string> consumers;  // names, in order of consumer id
  std::optional<MetricSample> newest;
  std::u16string statusText;
  std::uint32_t lastProcessId = 0;
  CounterNames localNames;
  std::uint64_t sampleCount = 0;
  std::uint64_t slotCount = 0;
};

struct MetricStatistics {
  std::uint64_t withValue = 0;
  std::uint64_t withoutValue = 0;
  double minimum = 0;
  double maximum = 0;
  double average = 0;
  double first = 0;
  double last = 0;

  friend bool operator==(const MetricStatistics&, const MetricStatistics&) = default;
};

// One column of a chart.
struct MetricBucket {
  double minimum = 0;
  double maximum = 0;
  double last = 0;
  std::uint32_t samples = 0;
  bool hasValue = false;
  bool breakBefore = false;
  bool breakAfter = false;
  MetricQuality worst = MetricQuality::Valid;  // the largest quality met

  friend bool operator==(const MetricBucket&, const MetricBucket&) = default;
};

}  // namespace qv
