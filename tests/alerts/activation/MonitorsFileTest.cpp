/*
 * Checks the monitors file: a valid one reads, writes and reads again to equal monitors, and a bad
 * one is refused as a whole with the message of its first problem. The cases are built from one
 * sample entry by replacing a piece of its text. The last test covers how interval, kind and size
 * decide the resource class.
 */
#include "alerts/activation/MonitorsFile.h"

#include <gtest/gtest.h>

#include "alerts/activation/PrefixedId.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The head can be replaced separately, so that a wrong kind or version is tested with an empty
// list of monitors.
std::u16string fileWith(std::u16string_view monitors,
                        std::u16string_view head = u"\"kind\":\"varnek.monitors\",\"schemaVersion\":1") {
  return u"{" + std::u16string(head) + u",\"monitors\":[" + std::u16string(monitors) + u"]}";
}

// The text must stay in the writer's style, without spaces, because the tests search it for exact
// pieces and compare its beginning with written output.
constexpr std::u16string_view kCpu =
    u"{\"id\":\"m00000000000000a1\",\"name\":\"CPU\",\"kind\":\"metricSet\",\"metricSet\":\"builtin:host\","
    u"\"intervalMs\":1000,\"activation\":{\"base\":\"whenActivated\"},\"enabled\":true}";

TEST(MonitorsFileTest, ReadsAndWritesBack) {
  MonitorDefinition watch;
  watch.id = newPrefixedId(u'm');
  watch.name = u"App log";
  watch.kind = MonitorKind::source;
  watch.path = u"/var/log/app.log";
  watch.activation.base = ActivationBase::scheduled;
  watch.activation.schedule.windows = {{0x1f, 420, 1080}};
  const auto read = readMonitorsFile(fileWith(std::u16string(kCpu)));
  ASSERT_TRUE(read);
  std::vector<MonitorDefinition> monitors = *read;
  monitors.push_back(watch);
  const std::u16string text = writeMonitorsFile(monitors);
  // The first 60 characters are the 56 of the head up to the opening bracket plus the start of the
  // first entry, so this fixes the order of the leading members.
  EXPECT_TRUE(text.starts_with(fileWith(std::u16string(kCpu) + u",").substr(0, 60))) << toUtf8(text);
  EXPECT_EQ(readMonitorsFile(text).value(), monitors);
  EXPECT_TRUE(readMonitorsFile(fileWith(u"")).value().empty());
}

TEST(MonitorsFileTest, RefusesTheWholeFileAtTheFirstProblem) {
  const std::u16string cpu(kCpu);
  auto with = [&](std::u16string_view from, std::u16string_view to) {
    std::u16string entry = cpu;
    // The piece must occur in the entry; if it does not, replace throws and the case cannot pass
    // by accident.
    entry.replace(entry.find(from), from.size(), to);
    return fileWith(entry);
  };
  std::u16string sixtyFive;
  // The copies share one id, yet the expected message is about the length, so the limit is checked
  // before duplicate ids.
  for (int i = 0; i < 65; ++i) sixtyFive += (i ? u"," : u"") + cpu;
  // The kind is judged before the version: a wrong kind without a version is "not a monitors
  // file". The search text for the unknown kind spans the value and the next key, so that it
  // changes the value of "kind" and not the member name. An upper-case hex digit makes an id
  // invalid.
  const std::pair<std::u16string, std::u16string_view> cases[] = {
      {u"[]", u"not a monitors file (a JSON object expected)"},
      {fileWith(u"", u"\"kind\":\"varnek.monitor\",\"schemaVersion\":1"), u"not a monitors file"},
      {fileWith(u"", u"\"kind\":\"varnek.monitor\""), u"not a monitors file"},
      {fileWith(u"", u"\"kind\":\"varnek.monitors\""), u"\"schemaVersion\" is required"},
      {fileWith(u"", u"\"kind\":\"varnek.monitors\",\"schemaVersion\":2"),
       u"monitors schema version 2 is not supported by this Varnek (it reads version 1)"},
      {fileWith(sixtyFive), u"\"monitors\" is a list of at most 64"},
      {fileWith(cpu + u"," + cpu), u"two monitors have the id m00000000000000a1"},
      {with(u"\"intervalMs\":1000", u"\"intervalMs\":100"),
       u"monitor \"CPU\": A monitor collects every 250 ms to 60 s"},
      {with(u"metricSet\",\"metricSet", u"counter\",\"metricSet"), u"monitor: unknown \"kind\" \"counter\""},
      {with(u",\"activation\":{\"base\":\"whenActivated\"}", u""), u"monitor: no \"activation\""},
      {with(u"\"base\":\"whenActivated\"", u"\"base\":\"scheduled\""),
       u"activation: a scheduled base needs at least one window"},
      {with(u"m00000000000000a1", u"m00000000000000A1"),
       u"monitor \"CPU\": A monitor's id is \"m\" and 16 hex digits"},
      {with(u"\"enabled\":true", u"\"enabled\":true,\"every\":1"), u"monitor: unknown member \"every\""},
  };
  for (const auto& [text, expected] : cases) {
    const auto read = readMonitorsFile(text);
    ASSERT_FALSE(read) << toUtf8(expected);
    EXPECT_EQ(read.problem(), expected);
  }
}

TEST(MonitorsFileTest, ResourceClasses) {
  MonitorDefinition monitor;
  monitor.intervalMs = 1'000;
  // For a metric set both arguments count: at 5 s, 8 is light but 33 is heavy, and at 500 ms even
  // 1 is heavy.
  EXPECT_EQ(monitorResourceClass(monitor, 9), ResourceClass::moderate);
  monitor.intervalMs = 500;
  EXPECT_EQ(monitorResourceClass(monitor, 1), ResourceClass::heavy);
  monitor.intervalMs = 5'000;
  EXPECT_EQ(monitorResourceClass(monitor, 33), ResourceClass::heavy);
  EXPECT_EQ(monitorResourceClass(monitor, 8), ResourceClass::light);
  monitor.kind = MonitorKind::source;
  monitor.intervalMs = 100;
  // A watched source stays light, although the same interval and number are far beyond what makes
  // a metric set heavy.
  EXPECT_EQ(monitorResourceClass(monitor, 100), ResourceClass::light);
  EXPECT_TRUE(isPrefixedId(newPrefixedId(u'l'), u'l'));
  // This id has 15 digits after its prefix, one too few.
  EXPECT_FALSE(isPrefixedId(u"l000000000000000", u'l'));
}

}  // namespace
}  // namespace qv
