#pragma once
// A set of counters read together once per sampling pass. Its owner adds, removes and collects from one
// thread at a time; ids are unique within one query.

#include <cstdint>
#include <vector>

#include "core/base/Result.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/provider/MetricReading.h"

namespace qv {

class IMetricQuery {
 public:
  virtual ~IMetricQuery() = default;
  // Replaces a counter held under `id`. A counter whose instance or process is not there now is kept and
  // tried again at every collect; a counter that can never be read fails.
  virtual Status addCounter(std::uint32_t id, const MetricDefinition& definition) = 0;
  virtual void removeCounter(std::uint32_t id) = 0;
  // Appends one reading per counter, in ascending id order. Reading errors never fail the collection:
  // they become the quality and status of each reading.
  virtual void collect(std::vector<MetricReading>& readings) = 0;
  virtual CounterNames counterInfo(std::uint32_t id) const = 0;
};

}  // namespace qv
