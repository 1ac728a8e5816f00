#pragma once
// A metric provider for tests of the metric service: a counter reads the value set for its counter
// name, a counter named in `refused` cannot be added, and every call is counted. Deterministic; it
// never sleeps.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/Format.h"
#include "metrics/provider/IMetricProvider.h"

namespace qv::test {

struct FakeMetricLog {
  std::mutex mutex;
  std::map<std::u16string, double> values;      // by counter name; a counter without one reads 1
  std::map<std::u16string, ErrorKind> refused;  // counters that cannot be added, with the kind
  std::vector<std::uint32_t> addedIds;
  std::vector<std::uint32_t> removedIds;
  int collects = 0;
  int queriesMade = 0;
  int queriesAlive = 0;
};

class FakeMetricQuery : public IMetricQuery {
 public:
  explicit FakeMetricQuery(std::shared_ptr<FakeMetricLog> log) : log_(std::move(log)) {
    std::lock_guard lock(log_->mutex);
    ++log_->queriesMade;
    ++log_->queriesAlive;
  }
  ~FakeMetricQuery() override {
    std::lock_guard lock(log_->mutex);
    --log_->queriesAlive;
  }
  Status addCounter(std::uint32_t id, const MetricDefinition& definition) override {
    std::lock_guard lock(log_->mutex);
    log_->addedIds.push_back(id);
    if (const auto refused = log_->refused.find(definition.counter); refused != log_->refused.end())
      return makeError(refused->second, "fake add counter", 42);
    counters_[id] = definition.counter;
    return ok();
  }
  void removeCounter(std::uint32_t id) override {
    std::lock_guard lock(log_->mutex);
    log_->removedIds.push_back(id);
    counters_.erase(id);
  }
  void collect(std::vector<MetricReading>& readings) override {
    std::lock_guard lock(log_->mutex);
    ++log_->collects;
    for (const auto& [id, counter] : counters_) {
      MetricReading reading;
      reading.metricId = id;
      reading.quality = MetricQuality::Valid;
      const auto value = log_->values.find(counter);
      reading.value = value == log_->values.end() ? 1.0 : value->second;
      readings.push_back(reading);
    }
  }
  CounterNames counterInfo(std::uint32_t id) const override {
    const auto it = counters_.find(id);
    if (it == counters_.end()) return {};
    return {u"Local object", u"local " + it->second};
  }

 private:
  std::shared_ptr<FakeMetricLog> log_;
  std::map<std::uint32_t, std::u16string> counters_;
};

class FakeMetricProvider : public IMetricProvider {
 public:
  explicit FakeMetricProvider(std::uint32_t processors = 4) : processors_(processors) {}

  std::unique_ptr<IMetricQuery> createQuery() override { return std::make_unique<FakeMetricQuery>(log); }
  std::unique_ptr<IMetricCatalog> createCatalog() override { return nullptr; }
  Result<std::vector<ProcessEntry>> listProcesses() override { return processes; }
  std::uint32_t processorCount() override { return processors_; }
  std::u16string errorText(std::uint32_t status) override { return format(u"fake status {}", status); }

  std::shared_ptr<FakeMetricLog> log = std::make_shared<FakeMetricLog>();
  std::vector<ProcessEntry> processes;  // what listProcesses answers

 private:
  std::uint32_t processors_;
};

// A definition of the fake's object with its key made.
inline MetricDefinition fakeMetric(std::u16string_view counter, std::u16string_view instance = {}) {
  MetricDefinition definition;
  definition.object = u"Fake";
  definition.counter = counter;
  definition.instance = instance;
  definition.name = counter;
  definition.key = instanceIdentity(definition);
  return definition;
}

}  // namespace qv::test
