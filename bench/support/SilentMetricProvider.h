/*
 * Stands in for a real metric source: the provider hands out queries that accept counters but
 * never produce a reading, so a bench can supply its own history.
 */
#pragma once
// A metric provider that reads nothing, for benches whose metric history is their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "metrics/provider/IMetricProvider.h"

namespace qv::bench {

class SilentQuery : public IMetricQuery {
 public:
  // Reports success although nothing is registered; collect then leaves the caller's vector as it
  // was.
  Status addCounter(std::uint32_t, const MetricDefinition&) override { return ok(); }
  void removeCounter(std::uint32_t) override {}
  void collect(std::vector<MetricReading>&) override {}
  CounterNames counterInfo(std::uint32_t) const override { return {}; }
};

class SilentProvider : public IMetricProvider {
 public:
  std::unique_ptr<IMetricQuery> createQuery() override { return std::make_unique<SilentQuery>(); }
  // There is no catalog at all, rather than an empty one.
  std::unique_ptr<IMetricCatalog> createCatalog() override { return nullptr; }
  Result<std::vector<ProcessEntry>> listProcesses() override { return std::vector<ProcessEntry>{}; }
  std::uint32_t processorCount() override { return 8; }
  std::u16string errorText(std::uint32_t) override { return {}; }
};

}  // namespace qv::bench
