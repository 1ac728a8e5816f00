// Units told by counter names, the definitions made from them, and process names fit to follow.

#include "metrics/definition/MetricUnits.h"

#include <gtest/gtest.h>

#include "metrics/definition/ProcessNames.h"

namespace qv {
namespace {

TEST(MetricUnitsTest, TheCounterNameGivesTheUnitAndTheScale) {
  struct Case {
    const char16_t* counter;
    MetricUnit unit;
    double scale;
  };
  // Several names match more than one pattern: "Disk Read Bytes/sec" must become bytes per second
  // and not a plain rate, and "Avg. Disk sec/Read" is a duration. KBytes and MBytes are not units
  // of their own but bytes with a scale of 1024 or 1024 * 1024.
  const Case cases[] = {
      {u"% Processor Time", MetricUnit::Percent, 1},
      {u"Avg. Disk sec/Read", MetricUnit::Seconds, 1},
      {u"Disk Read Bytes/sec", MetricUnit::BytesPerSecond, 1},
      {u"Context Switches/sec", MetricUnit::PerSecond, 1},
      {u"Available MBytes", MetricUnit::Bytes, 1048576},
      {u"Available KBytes", MetricUnit::Bytes, 1024},
      {u"Working Set - Private", MetricUnit::Bytes, 1},
      {u"Commit Limit", MetricUnit::Bytes, 1},
      {u"System Up Time", MetricUnit::Seconds, 1},
      {u"Thread Count", MetricUnit::Count, 1},
  };
  for (const Case& c : cases) {
    MetricDefinition definition;
    definition.counter = c.counter;
    // No case expects 7, so a scale left untouched would fail, also where 1 is expected.
    definition.scale = 7;
    unitFromCounterName(definition);
    EXPECT_EQ(definition.unit, c.unit) << std::string(definition.counter.begin(), definition.counter.end());
    EXPECT_EQ(definition.scale, c.scale);
  }
}

// A Process counter with an instance gets FollowName without being asked. The name is built from
// counter and instance unless a label is passed, which then replaces it.
TEST(MetricUnitsTest, AProcessCounterOfANamedProcessFollowsItByName) {
  const MetricDefinition named = makeMetricDefinition(u"Process", u"Working Set", u"svc");
  EXPECT_EQ(named.policy, MetricPolicy::FollowName);
  EXPECT_EQ(named.name, u"Working Set (svc)");
  EXPECT_EQ(named.key, u"local:\\Process(svc)\\Working Set");
  const MetricDefinition labelled =
      makeMetricDefinition(u"Memory", u"Available Bytes", u"", u"Available memory");
  EXPECT_EQ(labelled.policy, MetricPolicy::Fixed);
  EXPECT_EQ(labelled.name, u"Available memory");
  EXPECT_EQ(labelled.unit, MetricUnit::Bytes);
}

TEST(ProcessNamesTest, NamesArePassedOnlyWhenAProcessCanCarryThem) {
  // Outer spaces and an ".exe" ending in any case are cut, but a name that is nothing else stays.
  // Path separators, wildcards and 261 characters give an empty result.
  EXPECT_EQ(normalizeProcessName(u"  sqlservr.EXE "), u"sqlservr");
  EXPECT_EQ(normalizeProcessName(u".exe"), u".exe");
  EXPECT_EQ(normalizeProcessName(u"/usr/bin/sleep"), u"");
  EXPECT_EQ(normalizeProcessName(u"svc*"), u"");
  EXPECT_EQ(normalizeProcessName(std::u16string(261, u'a')), u"");
  // Only "#" followed by digits up to the end is an instance number.
  EXPECT_EQ(stripInstanceNumber(u"chrome#12"), u"chrome");
  EXPECT_EQ(stripInstanceNumber(u"chrome#1a"), u"chrome#1a");
  EXPECT_EQ(stripInstanceNumber(u"chrome#"), u"chrome#");
}

}  // namespace
}  // namespace qv
