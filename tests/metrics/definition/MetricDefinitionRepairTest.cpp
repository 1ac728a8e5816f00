/*
 * Covers the path from JSON text to a metric definition and back: units the reader corrects, the
 * exact wording of refusals, and definitions that survive being written and read again. Texts go
 * through the JSON parser first and then through the definition reader, so a refusal here concerns
 * the members and not the JSON syntax. The refusal table turns success and failure into one
 * string, which lets accepted and refused texts share a loop.
 */
#include "metrics/definition/MetricDefinitionJson.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "metrics/definition/MetricNames.h"

namespace qv {
namespace {

// The text must be well-formed JSON, since the parsed node is used whatever the check above it
// says. Faults in the definition itself come back in the result.
Checked<MetricDefinition> readMetric(std::u16string_view text) {
  const auto parsed = parseJson(text, kDefaultJsonLimits);
  EXPECT_TRUE(parsed.node) << toUtf8(text);
  return parseMetricDefinition(*parsed.node);
}

// Success becomes the fixed text "(read)", so a table row can expect acceptance in the same column
// as a message.
std::u16string metricProblemOf(std::u16string_view text) {
  const auto metric = readMetric(text);
  if (metric) return u"(read)";
  return metric.problem();
}

// A unit that contradicts a known counter name is replaced while reading, and the writer then puts
// out the corrected one.
TEST(MetricDefinitionRepair, RepairsUnitsOfTwoCounters) {
  auto commit = readMetric(
      u"{\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"Commit Limit\",\"unit\":\"count\"}");
  ASSERT_TRUE(commit);
  EXPECT_EQ(commit->unit, MetricUnit::Bytes);
  EXPECT_NE(metricDefinitionJson(*commit).find(u"\"unit\":\"bytes\""), std::u16string::npos);

  auto disk = readMetric(
      u"{\"provider\":\"pdh\",\"object\":\"PhysicalDisk\",\"counter\":\"Disk Bytes/sec\","
      u"\"instance\":\"_Total\",\"unit\":\"perSecond\"}");
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->unit, MetricUnit::BytesPerSecond);
  // With no "name" member, the name is the counter followed by the instance in parentheses.
  EXPECT_EQ(disk->name, u"Disk Bytes/sec (_Total)");
  EXPECT_EQ(disk->key, u"local:\\PhysicalDisk(_Total)\\Disk Bytes/sec");
  // The same counter and unit with a scale of 2 keep perSecond: the correction does not touch a
  // definition that brings this scale.
  auto scaled = readMetric(
      u"{\"provider\":\"pdh\",\"object\":\"PhysicalDisk\",\"counter\":\"Disk Bytes/sec\","
      u"\"unit\":\"perSecond\",\"scale\":2}");
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->unit, MetricUnit::PerSecond);
}

TEST(MetricDefinitionRepair, RefusesWithTheMemberAtFault) {
  // Ends in a comma, so each case that uses it must add at least one member to stay well-formed.
  const std::u16string base =
      u"\"provider\":\"pdh\",\"object\":\"Process\",\"counter\":\"% Processor Time\",";
  const struct {
    std::u16string text;
    std::u16string_view message;
  } kCases[] = {
      {u"{\"provider\":\"PDH\",\"object\":\"Memory\",\"counter\":\"x\",\"unit\":\"count\"}",
       u"metric: unknown provider \"PDH\""},
      {u"{" + base + u"\"instance\":\"app\",\"policy\":\"pinPid\",\"unit\":\"percent\"}",
       u"metric: a pinned process needs its instance and pid"},
      {u"{" + base + u"\"instance\":\"app\",\"policy\":\"pinPid\",\"pid\":12.5,\"unit\":\"percent\"}",
       u"metric: \"pid\" must be a process id"},
      {u"{" + base + u"\"instance\":\"app\",\"policy\":\"pinPid\",\"pid\":\"12\",\"unit\":\"percent\"}",
       u"metric pid: a number expected"},
      {u"{\"provider\":\"pdh\",\"object\":\"process\",\"counter\":\"x\",\"policy\":\"followName\",\"unit\":"
       u"\"count\"}",
       u"metric: following or pinning a process is only for the Process object"},
      {u"{" + base + u"\"pid\":4,\"unit\":\"percent\"}", u"metric: \"pid\" is only for policy pinPid"},
      {u"{" + base + u"\"Unit\":\"percent\"}", u"metric: unknown member \"Unit\""},
      {u"{" + base + u"\"unit\":\"kB\"}", u"metric: unknown unit \"kB\""},
      {u"{" + base + u"\"unit\":\"count\",\"scale\":0}", u"metric: \"scale\" must be above 0"},
      {u"{" + base + u"\"unit\":\"count\",\"localized\":1}", u"metric: \"localized\" must be true or false"},
      {u"{" + base + u"\"unit\":\"count\",\"counterSet\":\"nope\"}",
       u"metric: \"counterSet\" must be a GUID"},
      {u"{\"provider\":\"pdh\",\"object\":\"Memory\",\"unit\":\"count\"}", u"metric: no \"counter\""},
      {u"{\"provider\":\"pdh\",\"object\":\"" + std::u16string(1'025, u'o') +
           u"\",\"counter\":\"c\",\"unit\":\"count\"}",
       u"metric: \"object\" must be 1 to 1024 characters"},
      {u"{\"provider\":\"pdh\",\"object\":\"" + std::u16string(1'024, u'o') +
           u"\",\"counter\":\"c\",\"unit\":\"count\"}",
       u"(read)"},
      {u"[]", u"metric: an object expected"},
  };
  // Messages are compared whole. A pid of 12.5 is a number but no process id, while "12" is
  // refused earlier for its type, hence the two wordings. The object name is tried at 1025 and
  // 1024 characters, the two sides of its limit.
  for (const auto& c : kCases) EXPECT_EQ(metricProblemOf(c.text), c.message) << toUtf8(c.text);
}

TEST(MetricDefinitionRepair, WritesWhatItReads) {
  // The first text already has the writer's member order and spelling, so it can be compared as
  // text further down. The second has a GUID in braces and capitals, which reading changes, so
  // only its definition can be compared.
  const std::u16string texts[] = {
      u"{\"provider\":\"pdh\",\"object\":\"Process\",\"counter\":\"% Processor "
      u"Time\",\"instance\":\"chrome\","
      u"\"policy\":\"followName\",\"unit\":\"percent\",\"normalize\":\"machine\"}",
      u"{\"name\":\"Mine\",\"provider\":\"pdh\",\"object\":\"Process\",\"counter\":\"Working Set\","
      u"\"counterSet\":\"{0A1B2C3D-0000-1111-2222-333344445555}\",\"instance\":\"chrome#3\",\"policy\":"
      u"\"pinPid\","
      u"\"pid\":4321,\"unit\":\"bytes\",\"scale\":0.5,\"localized\":true}",
  };
  for (const auto& text : texts) {
    const auto metric = readMetric(text);
    ASSERT_TRUE(metric) << toUtf8(metric.problem());
    const auto written = metricDefinitionJson(*metric);
    const auto again = readMetric(written);
    ASSERT_TRUE(again) << toUtf8(written);
    EXPECT_EQ(*again, *metric) << toUtf8(written);
  }
  EXPECT_EQ(metricDefinitionJson(*readMetric(texts[0])), texts[0]);
  const auto pinned = readMetric(texts[1]);
  EXPECT_EQ(pinned->counterSet, u"0a1b2c3d-0000-1111-2222-333344445555");
  EXPECT_EQ(pinned->key, u"local:\\Process(chrome#3)\\Working Set|pid=4321");
  // The display name drops "#3" and shows the pid instead; the definition's own name, "Mine",
  // plays no part in it.
  EXPECT_EQ(metricDisplayName(*pinned, pinned->counter), u"chrome Working Set [PID 4321]");
}

}  // namespace
}  // namespace qv
