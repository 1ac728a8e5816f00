/*
 * Checks the JSON form of metric definitions: reading, writing, the exact message for each fault,
 * and lists of metrics in a view. Valid input goes through the parser, the writer and the parser
 * again, so a member lost on the way shows up as an inequality. Invalid input must give one
 * message, which starts with the context the caller passed in, or with "metric" when
 * parseMetricDefinition is used. FieldFaults gathers such results over several reads and keeps the
 * first message.
 */
#include "metrics/definition/MetricDefinitionJson.h"

#include <gtest/gtest.h>

#include "core/json/FieldFaults.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

// A definition object with the three members every definition needs in front of `rest`.
std::u16string counterJson(std::u16string_view rest) {
  // The caller's text must begin with a comma, since it follows the unit directly. A member
  // repeated in it becomes a true duplicate in the object, which the test for repeated members
  // relies on.
  return u"{\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"Available Bytes\",\"unit\":\"bytes\"" +
         std::u16string(rest) + u"}";
}

TEST(MetricDefinitionJsonTest, WritesWhatItReadsAndReadsItBackEqual) {
  struct Case {
    std::u16string_view json;
    std::u16string_view written;  // empty: the input as it stands
    std::u16string_view key;
    std::u16string_view name;
  };
  // The key is local:\object(instance)\counter, with |machine added when normalized and |pid=4242
  // when pinned; scale and name are no part of it. Without a name of its own a process metric is
  // called by its process and counter, so chrome#3 pinned to 4242 reads "chrome Working Set [PID
  // 4242]", without the #3. Other objects put the counter first and the instance in brackets.
  const Case cases[] = {
      {u"{\"provider\":\"pdh\",\"object\":\"Process\",\"counter\":\"% Processor "
       u"Time\",\"instance\":\"chrome\","
       u"\"policy\":\"followName\",\"unit\":\"percent\",\"normalize\":\"machine\"}",
       u"", u"local:\\Process(chrome)\\% Processor Time|machine", u"chrome % Processor Time"},
      {u"{\"provider\":\"pdh\",\"object\":\"Process\",\"counter\":\"Working Set\",\"instance\":\"chrome#3\","
       u"\"policy\":\"pinPid\",\"pid\":4242,\"unit\":\"bytes\"}",
       u"", u"local:\\Process(chrome#3)\\Working Set|pid=4242", u"chrome Working Set [PID 4242]"},
      {u"{\"name\":\"Free memory\",\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"Available "
       u"Bytes\","
       u"\"unit\":\"bytes\",\"scale\":0.001}",
       u"", u"local:\\Memory\\Available Bytes", u"Free memory"},
      // A name equal to the display name is not written.
      {u"{\"name\":\"Disk Reads/sec "
       u"(C:)\",\"provider\":\"pdh\",\"object\":\"LogicalDisk\",\"counter\":\"Disk "
       u"Reads/sec\",\"instance\":\"C:\",\"unit\":\"perSecond\",\"scale\":2.5,\"localized\":true}",
       u"{\"provider\":\"pdh\",\"object\":\"LogicalDisk\",\"counter\":\"Disk Reads/sec\",\"instance\":\"C:\","
       u"\"unit\":\"perSecond\",\"scale\":2.5,\"localized\":true}",
       u"local:\\LogicalDisk(C:)\\Disk Reads/sec", u"Disk Reads/sec (C:)"},
      // The GUID loses its braces and its capitals; members come out in their own order.
      {u"{\"unit\":\"count\",\"counterSet\":\"{0D1F9A3C-77A4-4B1E-9B1E-ABCDEF012345}\",\"counter\":"
       u"\"Threads\","
       u"\"object\":\"System\",\"provider\":\"pdh\",\"localized\":false,\"scale\":1}",
       u"{\"provider\":\"pdh\",\"object\":\"System\",\"counter\":\"Threads\","
       u"\"counterSet\":\"0d1f9a3c-77a4-4b1e-9b1e-abcdef012345\",\"unit\":\"count\"}",
       u"local:\\System\\Threads", u"Threads"},
      // Older files stored these two counters with the unit of their raw values.
      {u"{\"provider\":\"pdh\",\"object\":\"memory\",\"counter\":\"commit limit\",\"unit\":\"count\"}",
       u"{\"provider\":\"pdh\",\"object\":\"memory\",\"counter\":\"commit limit\",\"unit\":\"bytes\"}",
       u"local:\\memory\\commit limit", u"commit limit"},
      {u"{\"provider\":\"pdh\",\"object\":\"PhysicalDisk\",\"counter\":\"Disk "
       u"Bytes/sec\",\"instance\":\"_Total\","
       u"\"unit\":\"perSecond\"}",
       u"{\"provider\":\"pdh\",\"object\":\"PhysicalDisk\",\"counter\":\"Disk "
       u"Bytes/sec\",\"instance\":\"_Total\","
       u"\"unit\":\"bytesPerSecond\"}",
       u"local:\\PhysicalDisk(_Total)\\Disk Bytes/sec", u"Disk Bytes/sec (_Total)"},
      // A scale of the user's own keeps the unit.
      {u"{\"provider\":\"pdh\",\"object\":\"PhysicalDisk\",\"counter\":\"Disk "
       u"Bytes/sec\",\"instance\":\"_Total\","
       u"\"unit\":\"perSecond\",\"scale\":2}",
       u"", u"local:\\PhysicalDisk(_Total)\\Disk Bytes/sec", u"Disk Bytes/sec (_Total)"},
      {u"{\"name\":\"tab\\there \\\"q\\\" "
       u"\\\\\",\"provider\":\"pdh\",\"object\":\"A\\\\B\",\"counter\":\"C\","
       u"\"unit\":\"seconds\",\"scale\":1e-7}",
       u"{\"name\":\"tab\\there \\\"q\\\" "
       u"\\\\\",\"provider\":\"pdh\",\"object\":\"A\\\\B\",\"counter\":\"C\","
       u"\"unit\":\"seconds\",\"scale\":1e-07}",
       u"local:\\A\\B\\C", u"tab\there \"q\" \\"},
  };
  for (const auto& c : cases) {
    const auto definition = parseMetricDefinition(test::parsedJson(c.json));
    // Stops the test on a refusal, because the lines below read through the result.
    ASSERT_TRUE(definition) << toUtf8(c.json) << ": " << toUtf8(definition.problem());
    EXPECT_EQ(definition->key, c.key) << toUtf8(c.json);
    EXPECT_EQ(definition->name, c.name) << toUtf8(c.json);
    const std::u16string written = metricDefinitionJson(*definition);
    // The writer uses a fixed member order and leaves out values equal to their defaults, such as
    // scale 1 and localized false. Input already in that form must come back character for
    // character.
    EXPECT_EQ(written, c.written.empty() ? c.json : c.written) << toUtf8(c.json);
    // The second reading proves that the rewritten form means the same: 1e-7 is written as 1e-07
    // and must give an equal definition, and a corrected unit must not be changed again.
    const auto again = parseMetricDefinition(test::parsedJson(written));
    ASSERT_TRUE(again) << toUtf8(written);
    EXPECT_EQ(*again, *definition) << toUtf8(written);
  }
}

TEST(MetricDefinitionJsonTest, RefusesEachFaultWithItsMessage) {
  struct Case {
    std::u16string json;
    std::u16string_view message;
  };
  // One character over the limit of 1024; the next test reads exactly 1024.
  const std::u16string longText(1025, u'x');
  // Member names and values are case-sensitive: Unit, PDH and Machine are all refused. The pid
  // 4294967296 is 2 to the power of 32, the first value that no longer fits 32 bits. The scale
  // 1e999 is too large for a double and fails as a number, before the check that it is above 0.
  // The GUID lacks one digit in its last group. A pid without a policy is refused because only
  // pinPid may carry one.
  const Case cases[] = {
      {u"[]", u"metric: an object expected"},
      {counterJson(u",\"Unit\":\"count\""), u"metric: unknown member \"Unit\""},
      {counterJson(u",\"unit\":\"count\""), u"metric: \"unit\" appears twice"},
      {u"{\"object\":\"Memory\",\"counter\":\"Available Bytes\",\"unit\":\"bytes\"}",
       u"metric: no \"provider\""},
      {u"{\"provider\":\"PDH\",\"object\":\"Memory\",\"counter\":\"C\",\"unit\":\"bytes\"}",
       u"metric: unknown provider \"PDH\""},
      {u"{\"provider\":\"pdh\",\"object\":7,\"counter\":\"C\",\"unit\":\"bytes\"}",
       u"metric: \"object\" must be text"},
      {u"{\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"\",\"unit\":\"bytes\"}",
       u"metric: \"counter\" must be 1 to 1024 characters"},
      {counterJson(u",\"instance\":\"" + longText + u"\""),
       u"metric: \"instance\" must be 1 to 1024 characters"},
      {u"{\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"C\",\"unit\":\"kB\"}",
       u"metric: unknown unit \"kB\""},
      {u"{\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"C\"}", u"metric: no \"unit\""},
      {counterJson(u",\"policy\":\"pinned\""), u"metric: unknown policy \"pinned\""},
      {counterJson(u",\"normalize\":\"Machine\""), u"metric: unknown normalize \"Machine\""},
      {counterJson(u",\"counterSet\":\"0d1f9a3c-77a4-4b1e-9b1e-abcdef01234\""),
       u"metric: \"counterSet\" must be a GUID"},
      {counterJson(u",\"pid\":\"12\""), u"metric pid: a number expected"},
      {counterJson(u",\"pid\":12.5"), u"metric: \"pid\" must be a process id"},
      {counterJson(u",\"pid\":0"), u"metric: \"pid\" must be a process id"},
      {counterJson(u",\"pid\":4294967296"), u"metric: \"pid\" must be a process id"},
      {counterJson(u",\"pid\":12"), u"metric: \"pid\" is only for policy pinPid"},
      {counterJson(u",\"scale\":0"), u"metric: \"scale\" must be above 0"},
      {counterJson(u",\"scale\":-2"), u"metric: \"scale\" must be above 0"},
      {counterJson(u",\"scale\":1e999"), u"metric scale: a number expected"},
      {counterJson(u",\"localized\":\"yes\""), u"metric: \"localized\" must be true or false"},
      {u"{\"provider\":\"pdh\",\"object\":\"Process\",\"counter\":\"C\",\"instance\":\"x\",\"policy\":"
       u"\"pinPid\","
       u"\"unit\":\"count\"}",
       u"metric: a pinned process needs its instance and pid"},
      {u"{\"provider\":\"pdh\",\"object\":\"Process\",\"counter\":\"C\",\"policy\":\"pinPid\",\"pid\":5,"
       u"\"unit\":\"count\"}",
       u"metric: a pinned process needs its instance and pid"},
      {u"{\"provider\":\"pdh\",\"object\":\"process\",\"counter\":\"C\",\"instance\":\"x\",\"policy\":"
       u"\"followName\","
       u"\"unit\":\"count\"}",
       u"metric: following or pinning a process is only for the Process object"},
      // Every text member is read before the checks that follow: the first fault in member order wins.
      {u"{\"name\":5,\"provider\":\"x\",\"object\":\"Memory\",\"counter\":\"C\",\"unit\":\"kB\"}",
       u"metric: \"name\" must be text"},
      {u"{\"provider\":\"x\",\"object\":\"Memory\",\"counter\":\"C\",\"unit\":\"kB\"}",
       u"metric: unknown unit \"kB\""},
  };
  for (const auto& c : cases) {
    const auto definition = parseMetricDefinition(test::parsedJson(c.json));
    // A definition read by mistake has no problem to compare, so the test stops here instead of
    // going on.
    ASSERT_FALSE(definition) << toUtf8(c.json);
    EXPECT_EQ(definition.problem(), c.message) << toUtf8(c.json);
  }
}

TEST(MetricDefinitionJsonTest, ReadsTextsUpToTheLimitAndKeepsTheFirstMessageOfItsCaller) {
  // The limit is inclusive: 1024 characters are read and kept in full.
  const auto longest = parseMetricDefinition(
      test::parsedJson(counterJson(u",\"instance\":\"" + std::u16string(1024, u'x') + u"\"")));
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->instance.size(), 1024u);

  json::FieldFaults faults;
  // take returns whether the reading succeeded, and a success notes nothing. The context passed in
  // replaces the plain "metric" at the start of the message, so the caller can tell which entry
  // failed.
  EXPECT_TRUE(faults.take(readMetricDefinition(test::parsedJson(counterJson(u"")), u"set \"A\", metric 1")));
  EXPECT_FALSE(faults.take(readMetricDefinition(test::parsedJson(u"{}"), u"set \"A\", metric 2")));
  EXPECT_EQ(faults.first(), u"set \"A\", metric 2: no \"provider\"");
  EXPECT_FALSE(faults.take(readMetricDefinition(test::parsedJson(u"[]"), u"set \"A\", metric 3")));
  // The third reading failed as well, but its message does not replace that of the second.
  EXPECT_EQ(faults.first(), u"set \"A\", metric 2: no \"provider\"");
}

TEST(MetricDefinitionJsonTest, ReadsAViewsMetricListOrSaysWhatIsWrongWithIt) {
  const std::u16string memory = counterJson(u"");
  const std::u16string threads =
      u"{\"provider\":\"pdh\",\"object\":\"System\",\"counter\":\"Threads\",\"unit\":\"count\"}";
  std::u16string tooMany = u"{\"metrics\":[";
  // Builds 65 empty objects, one more than a list may hold. Each is also invalid as a metric, so
  // the expected message proves that the length is checked before any entry is read.
  for (int i = 0; i < 65; ++i) tooMany += (i ? u",{" : u"{") + std::u16string(u"}");
  tooMany += u"]}";
  struct Case {
    std::u16string json;
    std::u16string_view message;  // empty: read
  };
  // An empty list is valid, a missing one is not. A fault inside an entry keeps its own message
  // behind the view's context, giving "view 2: metric: no "object"". The repeated metric has
  // another one between its two places, so comparing neighbours alone would not find it.
  const Case cases[] = {
      {u"{\"metrics\":[" + memory + u"," + threads + u"]}", u""},
      {u"{\"metrics\":[]}", u""},
      {u"{}", u"view 2: no \"metrics\" list"},
      {u"{\"metrics\":{}}", u"view 2: \"metrics\" must be a list of at most 64"},
      {tooMany, u"view 2: \"metrics\" must be a list of at most 64"},
      {u"{\"metrics\":[" + memory + u",{\"provider\":\"pdh\"}]}", u"view 2: metric: no \"object\""},
      {u"{\"metrics\":[" + memory + u"," + threads + u"," + memory + u"]}", u"view 2: a metric listed twice"},
  };
  for (const auto& c : cases) {
    const auto metrics = readMetricList(test::parsedJson(c.json), u"view 2");
    EXPECT_EQ(metrics.hasValue(), c.message.empty()) << toUtf8(c.json);
    // The problem is asked for only when reading failed; a successful list stands for the empty
    // message.
    EXPECT_EQ(metrics ? std::u16string() : metrics.problem(), c.message) << toUtf8(c.json);
  }

  std::vector<MetricDefinition> metrics;
  json::FieldFaults faults;
  // On success read stores the list in the caller's variable, which must therefore exist before
  // the call.
  ASSERT_TRUE(faults.read(
      metrics,
      readMetricList(test::parsedJson(u"{\"metrics\":[" + threads + u"," + memory + u"]}"), u"view")));
  ASSERT_EQ(metrics.size(), 2u);
  // The list keeps the order of the JSON, here Threads before Memory, the reverse of the order
  // used above.
  EXPECT_EQ(metrics[0].key, u"local:\\System\\Threads");
  EXPECT_EQ(metrics[1].key, u"local:\\Memory\\Available Bytes");

  // A refused list leaves the caller's list and its first fault alone.
  faults.noteFirstFieldError(u"earlier fault");
  EXPECT_FALSE(faults.read(metrics, readMetricList(test::parsedJson(u"{}"), u"view")));
  EXPECT_EQ(faults.first(), u"earlier fault");
  EXPECT_EQ(metrics.size(), 2u);
}

}  // namespace
}  // namespace qv
