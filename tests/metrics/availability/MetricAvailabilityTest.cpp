/*
 * Checks how a metric definition is matched against a snapshot of the counter catalogue, and which
 * objects still have to be listed before a definition can be judged. Both tests read one
 * hand-built snapshot that holds a case for each outcome. The two functions complement each other:
 * a metric on an object not yet listed is reported as Checking, and objectsToList names that
 * object. A default CatalogState stands for a catalogue that is not ready.
 */
#include "metrics/availability/MetricAvailability.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

MetricDefinition definitionOf(std::u16string object, std::u16string counter, std::u16string instance,
                              MetricPolicy policy = MetricPolicy::Fixed, std::uint32_t pid = 0) {
  MetricDefinition metric;
  metric.object = std::move(object);
  metric.counter = std::move(counter);
  metric.instance = std::move(instance);
  metric.policy = policy;
  metric.pid = pid;
  return metric;
}

CatalogState snapshotOfThisComputer() {
  CatalogState state;
  state.ready = true;
  // Each object has its local name, its English name, a flag telling whether its content has been
  // listed, its counters and its instances. With the flag off, the empty lists mean not known yet,
  // not that there are none.
  state.objects = {
      {u"Memory", u"Memory", true, {{u"Available Bytes", u"Available Bytes", {}}}, {}},
      {u"PhysicalDisk",
       u"PhysicalDisk",
       true,
       {{u"Disk Reads/sec", u"Disk Reads/sec", {}}},
       {u"_Total", u"sda"}},
      // Listed only under its local name: an English definition still finds it by that name.
      {u"Prozess", u"", true, {{u"Thread Count", u"", {}}}, {}},
      {u"Process", u"Process", true, {{u"Thread Count", u"Thread Count", {}}}, {}},
      {u"Network Interface", u"Network Interface", false, {}, {}},
  };
  state.processesReady = true;
  // In chrome#1 the number sign marks a second process of the same name; in a#b it belongs to the
  // name itself.
  state.processes = {{u"chrome", 10}, {u"chrome#1", 11}, {u"a#b", 12}};
  return state;
}

TEST(MetricAvailabilityTest, EachStateFromTheCatalogueSnapshot) {
  const CatalogState state = snapshotOfThisComputer();
  struct Case {
    MetricDefinition definition;
    MetricAvailability expected;
  };
  // Names match without regard to case. An instance must be given exactly when the object has
  // instances, so both the missing and the surplus one are NoInstance. Followed and pinned
  // processes are looked up in the process list, as Process has no instances here. Pinning goes by
  // pid: chrome with pid 11 is found although that entry is called chrome#1.
  const Case cases[] = {
      {definitionOf(u"memory", u"available bytes", u""), MetricAvailability::Available},
      {definitionOf(u"Memory", u"Pool Paged Bytes", u""), MetricAvailability::NoCounter},
      {definitionOf(u"Memory", u"Available Bytes", u"x"), MetricAvailability::NoInstance},
      {definitionOf(u"PhysicalDisk", u"Disk Reads/sec", u"SDA"), MetricAvailability::Available},
      {definitionOf(u"PhysicalDisk", u"Disk Reads/sec", u""), MetricAvailability::NoInstance},
      {definitionOf(u"PhysicalDisk", u"Disk Reads/sec", u"nvme0n1"), MetricAvailability::NoInstance},
      {definitionOf(u"Prozess", u"Thread Count", u""), MetricAvailability::Available},
      {definitionOf(u"Network Interface", u"Bytes Sent/sec", u"lo"), MetricAvailability::Checking},
      {definitionOf(u"Paging File", u"% Usage", u"_Total"), MetricAvailability::NoObject},
      {definitionOf(u"Process", u"Thread Count", u"Chrome", MetricPolicy::FollowName),
       MetricAvailability::Available},
      {definitionOf(u"Process", u"Thread Count", u"a#b", MetricPolicy::FollowName),
       MetricAvailability::Available},
      {definitionOf(u"Process", u"Thread Count", u"sshd", MetricPolicy::FollowName),
       MetricAvailability::NotRunning},
      {definitionOf(u"Process", u"Thread Count", u"chrome", MetricPolicy::PinPid, 11),
       MetricAvailability::Available},
      {definitionOf(u"Process", u"Thread Count", u"chrome", MetricPolicy::PinPid, 99),
       MetricAvailability::PinnedGone},
  };
  // The names are copied unit by unit into the message, which reads correctly because they are all
  // ASCII.
  for (const Case& c : cases)
    EXPECT_EQ(metricAvailability(c.definition, state), c.expected)
        << std::string(c.definition.object.begin(), c.definition.object.end()) << " "
        << std::string(c.definition.instance.begin(), c.definition.instance.end());

  // Until the catalogue is ready nothing may be called missing, not even a common counter.
  EXPECT_EQ(metricAvailability(definitionOf(u"Memory", u"Available Bytes", u""), CatalogState{}),
            MetricAvailability::Checking);
  EXPECT_EQ(metricAvailabilityText(MetricAvailability::PinnedGone),
            u"unresolved - the pinned process is gone");
}

TEST(MetricAvailabilityTest, OnlyObjectsNotListedYetAreListedAndEachOnce) {
  const CatalogState state = snapshotOfThisComputer();
  const std::vector<MetricDefinition> metrics = {
      definitionOf(u"Network Interface", u"Bytes Sent/sec", u"lo"),
      definitionOf(u"network interface", u"Bytes Received/sec", u"lo"),
      definitionOf(u"Memory", u"Available Bytes", u""),
      definitionOf(u"Nothing", u"x", u""),
  };
  // The two spellings of Network Interface count as one object. Memory is already listed, and
  // Nothing is not in the catalogue, so listing it could not help.
  EXPECT_EQ(objectsToList(metrics, state), std::vector<std::u16string>{u"Network Interface"});
  // Without a ready catalogue there is no object to ask for yet.
  EXPECT_TRUE(objectsToList(metrics, CatalogState{}).empty());
}

}  // namespace
}  // namespace qv
