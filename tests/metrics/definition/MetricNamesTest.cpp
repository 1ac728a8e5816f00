/*
 * Checks the texts made from a metric definition: the identity key, the display name, the process
 * name and the label in the chosen language, along with the parsing of display modes and GUIDs.
 * Definitions are filled in by hand and not read from JSON, so each test controls exactly which
 * fields influence the text. Expected strings are compared whole, which pins down separators and
 * suffix order as well.
 */
#include "metrics/definition/MetricNames.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "metrics/definition/GuidText.h"

namespace qv {
namespace {

// Sets just the fields that describe the path and the pin. The key, name, unit, scale and origin
// keep their defaults, and tests that need them set them afterwards.
MetricDefinition namedMetric(std::u16string_view object, std::u16string_view counter,
                             std::u16string_view instance, MetricPolicy policy = MetricPolicy::Fixed,
                             std::uint32_t pid = 0) {
  MetricDefinition definition;
  definition.object = object;
  definition.counter = counter;
  definition.instance = instance;
  definition.policy = policy;
  definition.pid = pid;
  return definition;
}

// A key is the origin, a colon, the path with the instance in parentheses, then "|pid=" for a
// pinned process and "|machine" for a normalized value, in that order.
TEST(MetricNamesTest, KeyFollowsOriginPathPinAndMachine) {
  MetricDefinition plain = namedMetric(u"Memory", u"Available Bytes", u"");
  EXPECT_EQ(instanceIdentity(plain), u"local:\\Memory\\Available Bytes");
  MetricDefinition pinned = namedMetric(u"Process", u"% Processor Time", u"app#2", MetricPolicy::PinPid, 77);
  pinned.normalize = MetricNormalize::Machine;
  EXPECT_EQ(instanceIdentity(pinned), u"local:\\Process(app#2)\\% Processor Time|pid=77|machine");
  // Following by name adds nothing to the key, unlike pinning.
  MetricDefinition followed = namedMetric(u"Process", u"Handle Count", u"app", MetricPolicy::FollowName);
  EXPECT_EQ(instanceIdentity(followed), u"local:\\Process(app)\\Handle Count");
  // An origin that was not set reads as "local"; a set one takes its place.
  plain.origin = u"server7";
  EXPECT_EQ(instanceIdentity(plain), u"server7:\\Memory\\Available Bytes");
  // Names, units and scales are not part of the identity; the case of the path is.
  MetricDefinition renamed = namedMetric(u"memory", u"Available Bytes", u"");
  renamed.name = u"Free";
  renamed.unit = MetricUnit::Bytes;
  renamed.scale = 2;
  EXPECT_EQ(instanceIdentity(renamed), u"local:\\memory\\Available Bytes");
}

TEST(MetricNamesTest, DisplayNameAndProcessName) {
  struct Case {
    MetricDefinition definition;
    std::u16string_view displayName;
    std::u16string_view processName;
  };
  // An instance normally follows the counter in parentheses. For the process object, whatever its
  // case, it comes first, and pinning swaps "#3" for the pid. The process name of another object's
  // instance is that instance, as with eth0.
  const Case cases[] = {
      {namedMetric(u"Memory", u"Available Bytes", u""), u"Available Bytes", u""},
      {namedMetric(u"Network Interface", u"Bytes Total/sec", u"eth0"), u"Bytes Total/sec (eth0)", u"eth0"},
      {namedMetric(u"PROCESS", u"Working Set", u"app#3"), u"app#3 Working Set", u"app#3"},
      {namedMetric(u"Process", u"Working Set", u"app#3", MetricPolicy::PinPid, 12),
       u"app Working Set [PID 12]", u"app"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(metricDisplayName(c.definition, c.definition.counter), c.displayName) << toUtf8(c.displayName);
    EXPECT_EQ(metricProcessName(c.definition), c.processName) << toUtf8(c.displayName);
  }
}

TEST(MetricNamesTest, CounterNameUnderEachMode) {
  struct Case {
    std::u16string_view english, local;
    std::u16string_view system, englishMode, both;
  };
  // When one name is empty, the other serves in each mode. Equal names appear once under Both;
  // different ones read as local name, then the English one in brackets.
  const Case cases[] = {
      {u"Threads", u"Threads", u"Threads", u"Threads", u"Threads"},
      {u"Threads", u"", u"Threads", u"Threads", u"Threads"},
      {u"", u"Fäden", u"Fäden", u"Fäden", u"Fäden"},
      {u"Threads", u"Threads (lokal)", u"Threads (lokal)", u"Threads", u"Threads (lokal) [Threads]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(counterNameText(c.english, c.local, MetricNameDisplay::System), c.system) << toUtf8(c.local);
    EXPECT_EQ(counterNameText(c.english, c.local, MetricNameDisplay::English), c.englishMode)
        << toUtf8(c.local);
    EXPECT_EQ(counterNameText(c.english, c.local, MetricNameDisplay::Both), c.both) << toUtf8(c.local);
  }
}

TEST(MetricNamesTest, LabelTakesAliasThenOwnNameThenTheNameInTheChosenLanguage) {
  MetricDefinition disk = namedMetric(u"LogicalDisk", u"Disk Reads/sec", u"C:");
  // The object's local name comes first, the counter's second. Only the counter's shows up in the
  // labels below.
  const MetricLocalNames local{u"Logischer Datenträger", u"Lesevorgänge/s"};
  EXPECT_EQ(metricLabel(disk, u"Reads", local, MetricNameDisplay::System), u"Reads");
  EXPECT_EQ(metricLabel(disk, u"", local, MetricNameDisplay::System), u"Lesevorgänge/s (C:)");
  EXPECT_EQ(metricLabel(disk, u"", local, MetricNameDisplay::Both), u"Lesevorgänge/s [Disk Reads/sec] (C:)");
  // Without local names the System mode falls back to the English counter.
  EXPECT_EQ(metricLabel(disk, u"", {}, MetricNameDisplay::System), u"Disk Reads/sec (C:)");
  disk.name = u"Disk Reads/sec (C:)";  // the display name: not a name of the user's
  EXPECT_EQ(metricLabel(disk, u"", local, MetricNameDisplay::English), u"Disk Reads/sec (C:)");
  EXPECT_EQ(metricLabel(disk, u"", local, MetricNameDisplay::System), u"Lesevorgänge/s (C:)");
  // A name that differs from the generated one counts as chosen and wins over the local counter
  // name.
  disk.name = u"System disk reads";
  EXPECT_EQ(metricLabel(disk, u"", local, MetricNameDisplay::System), u"System disk reads");
  // Here the counter text is itself in the local language, so the differing local name "Other" is
  // not used and Both adds no brackets.
  MetricDefinition localized = namedMetric(u"Speicher", u"Verfügbare Bytes", u"");
  localized.localized = true;
  EXPECT_EQ(metricLabel(localized, u"", {u"Speicher", u"Other"}, MetricNameDisplay::Both),
            u"Verfügbare Bytes");
}

TEST(MetricNamesTest, NameDisplayTextsReadInAnyCase) {
  EXPECT_EQ(parseMetricNameDisplay(u"System"), MetricNameDisplay::System);
  EXPECT_EQ(parseMetricNameDisplay(u"english"), MetricNameDisplay::English);
  EXPECT_EQ(parseMetricNameDisplay(u"BOTH"), MetricNameDisplay::Both);
  EXPECT_EQ(parseMetricNameDisplay(u"local"), std::nullopt);
  EXPECT_EQ(parseMetricNameDisplay(u""), std::nullopt);
  // Each mode's own text must parse back to that mode, so a stored setting survives a round trip.
  for (const auto mode : {MetricNameDisplay::System, MetricNameDisplay::English, MetricNameDisplay::Both}) {
    EXPECT_EQ(parseMetricNameDisplay(metricNameDisplayText(mode)), mode);
  }
}

// An empty result means the text is no GUID.
TEST(MetricNamesTest, GuidsBecomeLowerCaseWithoutBraces) {
  struct Case {
    std::u16string_view text;
    std::u16string_view normalized;
  };
  // The refused rows are near misses: one brace without its partner, a digit where the first
  // hyphen belongs, and a final "g". The doubled braces enclose two digits fewer, so the text is
  // 38 characters long like a properly braced GUID and length alone cannot tell them apart.
  const Case cases[] = {
      {u"{0D1F9A3C-77A4-4B1E-9B1E-ABCDEF012345}", u"0d1f9a3c-77a4-4b1e-9b1e-abcdef012345"},
      {u"0d1f9a3c-77a4-4b1e-9b1e-abcdef012345", u"0d1f9a3c-77a4-4b1e-9b1e-abcdef012345"},
      {u"{0d1f9a3c-77a4-4b1e-9b1e-abcdef012345", u""},
      {u"0d1f9a3c077a4-4b1e-9b1e-abcdef012345", u""},
      {u"0d1f9a3c-77a4-4b1e-9b1e-abcdef01234g", u""},
      {u"{{0d1f9a3c-77a4-4b1e-9b1e-abcdef0123}}", u""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeGuid(c.text), c.normalized) << toUtf8(c.text);
}

}  // namespace
}  // namespace qv
