#pragma once
// One piece of evidence an alert keeps when it fires: records of a file, a time window of an event log,
// or samples of metrics.

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

enum class CaptureKind : std::uint8_t { file = 0, eventLog = 1, metrics = 2 };

struct CaptureItem {
  CaptureKind kind = CaptureKind::file;
  std::u16string path;  // file: empty for the trigger's file; event log: a channel or a saved .evtx
  std::uint32_t recordsBefore = 0;
  std::uint32_t recordsAfter = 0;
  std::int64_t beforeMs = 0;
  std::int64_t afterMs = 0;
  std::uint8_t levels = 0;  // event levels kept, bit n for level n; 0 for all
  std::vector<std::u16string> providers;
  std::u16string set;  // a Metric Set id
  std::vector<MetricDefinition> metrics;

  friend bool operator==(const CaptureItem&, const CaptureItem&) = default;
};

}  // namespace qv
