#pragma once
// A metric query over /proc and /sys: the counters of the Windows names that have a Linux reading
// (ProcCounterTable), read together once per collect. A process is followed by its name (a new
// process of that name continues the series) or pinned by its id. Used from one thread at a time.

#include <cstdint>
#include <map>
#include <vector>

#include "metrics/provider/IMetricQuery.h"
#include "os/metrics/ProcCounterTable.h"
#include "os/metrics/ProcSnapshot.h"

namespace qv::os {

// The statuses a reading or a refused counter carries; the provider's errorText tells them.
inline constexpr std::uint32_t kProcNoInstance = 0x800007D1;  // the instance or process is not there now
inline constexpr std::uint32_t kProcNoObject = 0xC0000BB8;
inline constexpr std::uint32_t kProcNoCounter = 0xC0000BB9;
inline constexpr std::uint32_t kProcAccessDenied = 0xC0000BDB;
inline constexpr std::uint32_t kProcUnreadable = 0xC0000BC6;  // the kernel's figures could not be read

class ProcMetricQuery : public IMetricQuery {
 public:
  // `clockTicksPerSecond` is the unit of process CPU times in /proc/<pid>/stat.
  explicit ProcMetricQuery(std::uint64_t clockTicksPerSecond);

  Status addCounter(std::uint32_t id, const MetricDefinition& definition) override;
  void removeCounter(std::uint32_t id) override;
  void collect(std::vector<MetricReading>& readings) override;
  CounterNames counterInfo(std::uint32_t id) const override;

  // The raw figure of one counter now, with its base; or a quality other than valid with its status.
  struct Raw {
    MetricQuality quality = MetricQuality::Valid;
    std::uint32_t status = 0;
    double value = 0;
    double base = 0;  // what a two-sample counter's change is divided by: ticks of all CPUs, or nanoseconds
    std::uint32_t pid = 0;
  };

 private:
  struct Entry {
    MetricDefinition definition;
    const ProcCounter* known = nullptr;
    bool hasPrevious = false;
    double previousValue = 0;  // the raw figure and base of a two-sample counter
    double previousBase = 0;
    std::uint32_t previousPid = 0;
  };
  Raw readRaw(const Entry& entry, ProcSnapshot& snapshot) const;
  Raw readProcess(const Entry& entry, ProcSnapshot& snapshot) const;
  MetricReading calculate(std::uint32_t id, Entry& entry, const Raw& raw) const;

  std::uint64_t clockTicksPerSecond_;
  std::map<std::uint32_t, Entry> entries_;
};

}  // namespace qv::os
