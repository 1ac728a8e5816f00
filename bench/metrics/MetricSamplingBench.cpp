// The cost of one sampling pass of 64 metrics: the /proc query's collection (what a pass spends
// without the service's lock) and the storing of the 64 readings into their series (what it spends
// under the lock), and the buckets a chart asks of a full ring of 15 minutes at 1 s.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/base/Format.h"
#include "core/time/TimeValue.h"
#include "metrics/series/MetricSeries.h"
#include "os/metrics/ProcMetricProvider.h"
#include "os/statistics/MachineStatistics.h"
#include "os/statistics/ProcText.h"

namespace {

using qv::MetricDefinition;
using qv::MetricPolicy;

// Measures the two halves of a sampling pass separately, and then the reading of a chart's
// buckets. Collection runs a real query over the machine's own /proc counters, so its cost depends
// on the processors and processes present. Storing and bucketing use made-up readings with
// computed times and need no provider. Queries and series are set up before the timed loops, which
// repeat only the operation in question.
MetricDefinition benchMetric(std::u16string_view object, std::u16string_view counter,
                             std::u16string instance = {}, MetricPolicy policy = MetricPolicy::Fixed) {
  MetricDefinition definition;
  definition.object = object;
  definition.counter = counter;
  definition.instance = std::move(instance);
  definition.policy = policy;
  return definition;
}

// The kernel ends comm with a newline, which would keep the name from matching a process. Each
// byte becomes one UTF-16 unit, which is right for ASCII names.
std::u16string benchOwnName() {
  auto comm = qv::os::readProcText(u"/proc/self/comm", "bench");
  std::string name = comm ? *comm : std::string("bench");
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return std::u16string(name.begin(), name.end());
}

// A mix like the built-in sets': processors, memory, the system, disks, the network and processes
// followed by name, repeated to 64 counters.
std::vector<MetricDefinition> sixtyFourMetrics() {
  std::vector<MetricDefinition> kinds = {
      benchMetric(u"Processor Information", u"% Processor Time", u"_Total"),
      benchMetric(u"Memory", u"Available Bytes"),
      benchMetric(u"Memory", u"% Committed Bytes In Use"),
      benchMetric(u"System", u"Processor Queue Length"),
      benchMetric(u"System", u"Context Switches/sec"),
      benchMetric(u"PhysicalDisk", u"Disk Read Bytes/sec", u"_Total"),
      benchMetric(u"PhysicalDisk", u"Disk Write Bytes/sec", u"_Total"),
      benchMetric(u"Network Interface", u"Bytes Received/sec", u"lo"),
      benchMetric(u"Network Interface", u"Bytes Sent/sec", u"lo"),
  };
  // One counter for each processor, so the mix differs between machines.
  for (std::uint32_t cpu = 0; cpu < qv::readProcessorCount(); ++cpu)
    kinds.push_back(benchMetric(u"Processor", u"% Processor Time", qv::format(u"{}", cpu)));
  const std::u16string self = benchOwnName();
  for (const char16_t* counter : {u"% Processor Time", u"Working Set", u"Private Bytes", u"IO Read Bytes/sec",
                                  u"IO Write Bytes/sec", u"Thread Count"})
    kinds.push_back(benchMetric(u"Process", counter, self, MetricPolicy::FollowName));
  std::vector<MetricDefinition> metrics;
  // The list is cycled until there are 64. With 8 processors there are 9 + 8 + 6 = 23 kinds: the
  // first 18 appear three times, the other five twice. From 55 processors on, the first 64 kinds
  // fill the list and no process counter is left in it.
  for (std::size_t i = 0; metrics.size() < 64; ++i) metrics.push_back(kinds[i % kinds.size()]);
  return metrics;
}

void BM_ProcCollect64(benchmark::State& state) {
  qv::os::ProcMetricProvider provider;
  const auto query = provider.createQuery();
  const std::vector<MetricDefinition> metrics = sixtyFourMetrics();
  // Ids run from 1 to 64. The result is dropped, so a counter that cannot be added does not stop
  // the benchmark.
  for (std::uint32_t i = 0; i < metrics.size(); ++i) (void)query->addCounter(i + 1, metrics[i]);
  std::vector<qv::MetricReading> readings;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later passes do not pay for allocating it again.
    readings.clear();
    query->collect(readings);
    benchmark::DoNotOptimize(readings.data());
  }
  state.counters["counters"] = static_cast<double>(readings.size());
}
BENCHMARK(BM_ProcCollect64)->Unit(benchmark::kMicrosecond);

void BM_StoreReadings64(benchmark::State& state) {
  std::vector<qv::MetricSeries> series(64, qv::MetricSeries(MetricDefinition{}));
  // Fifteen minutes at one sample a second is 900 steps, and 901 samples with both ends.
  for (auto& one : series) one.resize(901);
  qv::MetricReading reading;
  reading.quality = qv::MetricQuality::Valid;
  std::int64_t time = 133'000'000'000'000'000;
  for (auto _ : state) {
    // One step per pass: the 64 series share a time, and each series sees its times rise by a
    // second.
    time += qv::kTicksPerSecond;
    for (auto& one : series) {
      // The value is not reset between series or passes, so the first pass stores 1 to 64 and the
      // second 65 to 128.
      reading.value += 1;
      one.append(reading, time, 1000, {}, 8);
    }
  }
}
BENCHMARK(BM_StoreReadings64)->Unit(benchmark::kMicrosecond);

void BM_ChartBucketsOfAFullRing(benchmark::State& state) {
  qv::MetricSeries series{MetricDefinition{}};
  series.resize(901);
  qv::MetricReading reading;
  reading.quality = qv::MetricQuality::Valid;
  const std::int64_t start = 133'000'000'000'000'000;
  // Exactly as many samples as the ring was sized for, at start + 0 s to start + 900 s, so it is
  // full before timing begins.
  for (int i = 0; i < 901; ++i) {
    reading.value = i % 97;
    series.append(reading, start + i * qv::kTicksPerSecond, 1000, {}, 1);
  }
  for (auto _ : state) {
    // The range ends one second past the last sample, so that one lies inside it. Divided into
    // 600, its 901 seconds give buckets of about 1.5 seconds, each holding one or two samples.
    auto buckets = series.buckets(start, start + 901 * qv::kTicksPerSecond, 600);
    benchmark::DoNotOptimize(buckets.data());
  }
}
BENCHMARK(BM_ChartBucketsOfAFullRing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
