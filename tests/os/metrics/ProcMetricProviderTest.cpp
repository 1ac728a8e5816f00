#include "os/metrics/ProcMetricProvider.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "os/metrics/ProcMetricQuery.h"
#include "os/statistics/ProcText.h"
#include "support/metrics/ProbeProcess.h"

namespace qv::os {
namespace {

MetricDefinition procMetric(std::u16string_view object, std::u16string_view counter,
                            std::u16string_view instance = {}, MetricPolicy policy = MetricPolicy::Fixed) {
  MetricDefinition definition;
  definition.object = object;
  definition.counter = counter;
  definition.instance = instance;
  definition.policy = policy;
  return definition;
}

std::u16string ownProcessName() {
  auto comm = readProcText(u"/proc/self/comm", "test");
  std::string name = comm ? *comm : std::string();
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return utf8ToUtf16(name);
}

class ProcMetricProviderTest : public ::testing::Test {
 protected:
  // Collects until every reading is past warming up (a processor's ticks advance every 10 ms), with a
  // generous deadline; the readings of the last collection.
  std::vector<MetricReading> collectSettled(IMetricQuery& query) {
    std::vector<MetricReading> readings;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      readings.clear();
      query.collect(readings);
    } while (std::chrono::steady_clock::now() < deadline &&
             std::any_of(readings.begin(), readings.end(),
                         [](const MetricReading& r) { return r.quality == MetricQuality::WarmingUp; }));
    return readings;
  }

  ProcMetricProvider provider;
};

TEST_F(ProcMetricProviderTest, MachineFiguresArePlausible) {
  const auto meminfo = readProcText(u"/proc/meminfo", "test");
  ASSERT_TRUE(meminfo);
  const double memTotal = static_cast<double>(*procFieldNumber(*meminfo, "MemTotal") * 1024);
  const double cores = provider.processorCount();
  const auto query = provider.createQuery();
  const std::vector<MetricDefinition> metrics = {
      procMetric(u"Processor", u"% Processor Time", u"_Total"),
      procMetric(u"Processor Information", u"% Processor Time", u"0,0"),
      procMetric(u"Memory", u"Available Bytes"),
      procMetric(u"Memory", u"Available MBytes"),
      procMetric(u"Memory", u"% Committed Bytes In Use"),
      procMetric(u"System", u"Processor Queue Length"),
      procMetric(u"System", u"Context Switches/sec"),
      procMetric(u"PhysicalDisk", u"Disk Read Bytes/sec", u"_Total"),
      procMetric(u"PhysicalDisk", u"Disk Write Bytes/sec", u"_Total"),
      procMetric(u"Network Interface", u"Bytes Received/sec", u"lo"),
      procMetric(u"Network Interface", u"Bytes Sent/sec", u"lo"),
      procMetric(u"Memory", u"Pages/sec"),
      // A latency with no request between two readings is 0, never a reading that stays warming up.
      procMetric(u"PhysicalDisk", u"Avg. Disk sec/Read", u"_Total"),
      procMetric(u"PhysicalDisk", u"Avg. Disk sec/Write", u"_Total"),
  };
  for (std::uint32_t i = 0; i < metrics.size(); ++i) ASSERT_TRUE(query->addCounter(i + 1, metrics[i])) << i;
  std::vector<MetricReading> first;
  query->collect(first);
  ASSERT_EQ(first.size(), metrics.size());
  EXPECT_EQ(first[0].quality, MetricQuality::WarmingUp);  // a share of two readings
  EXPECT_EQ(first[2].quality, MetricQuality::Valid);      // an instant figure

  const std::vector<MetricReading> readings = collectSettled(*query);
  for (const MetricReading& reading : readings)
    EXPECT_EQ(reading.quality, MetricQuality::Valid) << toUtf8(metrics[reading.metricId - 1].counter);
  EXPECT_GE(readings[0].value, 0.0);
  EXPECT_LE(readings[0].value, 100.0);
  EXPECT_LE(readings[1].value, 100.0);
  EXPECT_GT(readings[2].value, 0.0);
  EXPECT_LT(readings[2].value, memTotal);
  EXPECT_NEAR(readings[3].value, readings[2].value / 1048576, 64.0);  // read within the same pass
  EXPECT_GT(readings[4].value, 0.0);
  EXPECT_LE(readings[5].value, 100 * cores);
  // Two settled readings may fall between the same pair of scheduler counts: a rate, not always above 0.
  for (std::size_t i = 6; i < readings.size(); ++i) EXPECT_GE(readings[i].value, 0.0) << i;
  EXPECT_EQ(query->counterInfo(3), (CounterNames{u"Memory", u"Available Bytes"}));
}

// Gives this process a name no other process has for the length of a test: the test runner starts
// several copies of this executable at once, and following a shared name follows the first of them.
class UniqueProcessName {
 public:
  UniqueProcessName() {
    ::prctl(PR_GET_NAME, saved_, 0, 0, 0);
    const std::string unique = "vnkself" + std::to_string(::getpid());
    ::prctl(PR_SET_NAME, unique.c_str(), 0, 0, 0);
  }
  ~UniqueProcessName() { ::prctl(PR_SET_NAME, saved_, 0, 0, 0); }
  UniqueProcessName(const UniqueProcessName&) = delete;
  UniqueProcessName& operator=(const UniqueProcessName&) = delete;

 private:
  char saved_[17] = {};
};

TEST_F(ProcMetricProviderTest, OwnProcessIsReadByName) {
  const UniqueProcessName named;
  const std::u16string self = ownProcessName();
  const auto query = provider.createQuery();
  ASSERT_TRUE(
      query->addCounter(1, procMetric(u"Process", u"% Processor Time", self, MetricPolicy::FollowName)));
  ASSERT_TRUE(query->addCounter(2, procMetric(u"Process", u"Working Set", self, MetricPolicy::FollowName)));
  ASSERT_TRUE(query->addCounter(3, procMetric(u"Process", u"Private Bytes", self, MetricPolicy::FollowName)));
  ASSERT_TRUE(
      query->addCounter(4, procMetric(u"Process", u"IO Read Bytes/sec", self, MetricPolicy::FollowName)));
  ASSERT_TRUE(query->addCounter(5, procMetric(u"Process", u"Thread Count", self, MetricPolicy::FollowName)));
  const std::vector<MetricReading> readings = collectSettled(*query);
  ASSERT_EQ(readings.size(), 5u);
  for (const MetricReading& reading : readings) {
    EXPECT_EQ(reading.quality, MetricQuality::Valid) << reading.metricId;
    EXPECT_GT(reading.processId, 0u);
  }
  // Not capped at 100: a process's share is of one processor.
  EXPECT_LE(readings[0].value, 100.0 * provider.processorCount());
  EXPECT_GT(readings[1].value, 0.0);
  EXPECT_GT(readings[2].value, 0.0);
  EXPECT_GE(readings[4].value, 1.0);
}

TEST_F(ProcMetricProviderTest, AProcessItStartsIsListedFollowedAndPinned) {
  test::ProbeProcess probe;
  const std::u16string name = utf8ToUtf16(probe.name());
  const auto processes = provider.listProcesses();
  ASSERT_TRUE(processes);
  EXPECT_NE(std::find(processes->begin(), processes->end(), ProcessEntry{name, probe.pid()}),
            processes->end());
  EXPECT_TRUE(std::is_sorted(processes->begin(), processes->end(), [](const auto& a, const auto& b) {
    return toLowerCopy(a.name) < toLowerCopy(b.name);
  }));

  const auto query = provider.createQuery();
  ASSERT_TRUE(query->addCounter(1, procMetric(u"Process", u"ID Process", name, MetricPolicy::FollowName)));
  MetricDefinition pinned = procMetric(u"Process", u"Working Set", name, MetricPolicy::PinPid);
  pinned.pid = probe.pid();
  ASSERT_TRUE(query->addCounter(2, pinned));
  std::vector<MetricReading> readings;
  query->collect(readings);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0].quality, MetricQuality::Valid);
  EXPECT_EQ(readings[0].value, static_cast<double>(probe.pid()));
  EXPECT_EQ(readings[1].quality, MetricQuality::Valid);
  EXPECT_EQ(readings[1].processId, probe.pid());

  probe.end();
  readings.clear();
  query->collect(readings);
  EXPECT_EQ(readings[0].quality, MetricQuality::NotRunning);
  EXPECT_EQ(readings[1].quality, MetricQuality::NotRunning);
  EXPECT_EQ(readings[1].status, kProcNoInstance);
}

TEST_F(ProcMetricProviderTest, AFollowedProcessThatRestartsWarmsUpAgain) {
  auto probe = std::make_unique<test::ProbeProcess>();
  const std::u16string name = utf8ToUtf16(probe->name());
  const auto query = provider.createQuery();
  ASSERT_TRUE(
      query->addCounter(1, procMetric(u"Process", u"% Processor Time", name, MetricPolicy::FollowName)));
  std::vector<MetricReading> readings;
  query->collect(readings);
  query->collect(readings);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0].quality, MetricQuality::WarmingUp);
  EXPECT_EQ(readings[1].quality, MetricQuality::Valid);
  const std::uint32_t first = probe->pid();

  probe.reset();
  probe = std::make_unique<test::ProbeProcess>();  // the same name, another id
  readings.clear();
  query->collect(readings);
  query->collect(readings);
  EXPECT_EQ(readings[0].quality, MetricQuality::WarmingUp);  // no rate across two processes
  EXPECT_EQ(readings[0].processId, probe->pid());
  EXPECT_NE(readings[0].processId, first);
  EXPECT_EQ(readings[1].quality, MetricQuality::Valid);
}

TEST_F(ProcMetricProviderTest, CountersWithoutALinuxReadingAreRefused) {
  const auto query = provider.createQuery();
  struct Case {
    MetricDefinition definition;
    Error error;
  };
  MetricDefinition remote = procMetric(u"Memory", u"Available Bytes");
  remote.origin = u"otherhost";
  const Case cases[] = {
      {procMetric(u"Paging File", u"% Usage", u"_Total"),
       makeError(ErrorKind::Unsupported, "proc add counter", kProcNoObject)},
      {procMetric(u"Memory", u"Cache Faults/sec"),
       makeError(ErrorKind::Unsupported, "proc add counter", kProcNoCounter)},
      {remote, makeError(ErrorKind::Unsupported, "remote metrics")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(query->addCounter(1, c.definition).error(), c.error) << toUtf8(c.definition.counter);
  EXPECT_EQ(provider.errorText(0x12AB), u"status 0x000012AB");
  EXPECT_NE(provider.errorText(kProcNoCounter), provider.errorText(kProcNoObject));

  // A missing instance is kept and read as not running.
  ASSERT_TRUE(query->addCounter(2, procMetric(u"Network Interface", u"Bytes Sent/sec", u"no-such-if0")));
  std::vector<MetricReading> readings;
  query->collect(readings);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].quality, MetricQuality::NotRunning);
}

TEST_F(ProcMetricProviderTest, CatalogueListsWhatItCanRead) {
  const auto catalog = provider.createCatalog();
  const auto objects = catalog->objects();
  ASSERT_TRUE(objects);
  EXPECT_NE(std::find_if(objects->begin(), objects->end(), [](const auto& o) { return o.name == u"Memory"; }),
            objects->end());
  std::vector<CatalogEntry> counters;
  std::vector<std::u16string> instances;
  ASSERT_TRUE(catalog->items(u"Processor", counters, instances));
  EXPECT_EQ(counters.front().englishName, u"% Processor Time");
  EXPECT_EQ(instances.size(), provider.processorCount() + 1u);  // with _Total
  ASSERT_TRUE(catalog->items(u"Process", counters, instances));
  EXPECT_NE(std::find(instances.begin(), instances.end(), ownProcessName()), instances.end());
  EXPECT_EQ(catalog->items(u"Nothing", counters, instances).error().kind, ErrorKind::NotFound);
  EXPECT_TRUE(counters.empty());
}

}  // namespace
}  // namespace qv::os
