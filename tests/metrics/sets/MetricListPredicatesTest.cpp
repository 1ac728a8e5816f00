/*
 * These tests check the predicates over metric definitions: instance names match in any case,
 * while keys must match exactly.
 */
#include "metrics/sets/MetricListPredicates.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Sets the key by hand instead of deriving it from the object and instance, so each test controls
// the fields separately.
MetricDefinition metric(std::u16string object, std::u16string instance, std::u16string key) {
  MetricDefinition definition;
  definition.object = std::move(object);
  definition.instance = std::move(instance);
  definition.key = std::move(key);
  return definition;
}

TEST(MetricListPredicatesTest, ProcessAndInstanceIgnoreTheInstanceCase) {
  const MetricDefinition nginx = metric(u"Process", u"NGINX", u"a");
  EXPECT_TRUE(observesProcess(nginx, u"nginx"));
  EXPECT_FALSE(observesProcess(nginx, u"nginx2"));
  // A matching instance is not enough; the object must be Process too.
  EXPECT_FALSE(observesProcess(metric(u"Memory", u"nginx", u"b"), u"nginx"));
  EXPECT_TRUE(instanceIn({u"bash", u"nginx"}, nginx));
  EXPECT_FALSE(instanceIn({u"bash"}, nginx));
  EXPECT_FALSE(instanceIn({}, nginx));
}

TEST(MetricListPredicatesTest, AllKeysInComparesKeysExactly) {
  const std::vector<MetricDefinition> both{metric(u"Processor", u"", u"cpu"), metric(u"Memory", u"", u"mem")};
  EXPECT_TRUE(allKeysIn(both, {u"mem", u"disk", u"cpu"}));
  // "MEM" does not stand for "mem". Extra keys in the second list do no harm, and an empty first
  // list passes.
  EXPECT_FALSE(allKeysIn(both, {u"cpu", u"MEM"}));
  EXPECT_TRUE(allKeysIn({}, {}));
}

}  // namespace
}  // namespace qv
