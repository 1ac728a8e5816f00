/*
 * Installs different checks for setting texts and shows that the file reader and the registry both
 * follow them. The installed set is process-wide, so each test first installs what it needs, and
 * installing an empty set brings the core's own checks back.
 */
#include "core/settings/SettingsCodecs.h"

#include <gtest/gtest.h>

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsRegistry.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(SettingsCodecsTest, WithoutEnginesTheCoreChecksDefinitionsAsJson) {
  installSettingsCodecs({});
  SettingsProblems problems;
  // Watch 0 lacks its closing brace and watch 1 is an array, so each is refused with a problem.
  // Search 0, whose definition is cut short, is dropped without one.
  const Settings s = readSettings(
      "metrics.watch.0={\"object\":\"Processor\"\nmetrics.watch.1=[1]\n"
      "metrics.watch.2={\"object\":\"Memory\",\"counter\":\"Available\"}\n"
      "search.session.0.query=a\nsearch.session.0.definition={\"sources\":\n"
      "search.session.1.query=b\nsearch.session.1.definition={\"sources\":[]}\n",
      &problems);
  ASSERT_EQ(s.metrics.watches.size(), 1u);
  EXPECT_EQ(s.metrics.watches[0].definitionJson, R"({"object":"Memory","counter":"Available"})");
  ASSERT_EQ(problems.size(), 2u);
  for (const auto& problem : problems) {
    EXPECT_TRUE(problem.starts_with(u"Ignored a metric of the METRICS panel: ")) << utf16ToUtf8(problem);
    EXPECT_GT(problem.size(), std::u16string_view(u"Ignored a metric of the METRICS panel: ").size());
  }
  EXPECT_EQ(problems[1], u"Ignored a metric of the METRICS panel: the definition is not a JSON object");
  ASSERT_EQ(s.search.sessionList.size(), 1u);
  EXPECT_EQ(s.search.sessionList[0].query, u"b");
}

TEST(SettingsCodecsTest, AnInstalledDisplayNameCheckServesTheFileAndTheRegistry) {
  SettingsCodecs codecs;
  codecs.checkDisplayName = [](std::u16string_view text) -> Checked<void> {
    if (text.find(u'@') != std::u16string_view::npos) return Refusal(u"no @");
    return {};
  };
  installSettingsCodecs(codecs);
  SettingsProblems problems;
  Settings s = readSettings("mcp.displayName=a@b\n", &problems);
  // The file reader puts the key before the reason, while set below returns the reason alone.
  EXPECT_EQ(problems, SettingsProblems{u"mcp.displayName: no @"});
  const SettingEntry* entry = SettingsRegistry::find(u"mcp.displayName");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->set(s, u"x@y").problem(), u"no @");
  EXPECT_TRUE(entry->set(s, u" Desk "));
  EXPECT_EQ(s.mcp.displayName, u"Desk");
  EXPECT_TRUE(settingsCodecs().checkMetricDefinition) << "checks left out are the core's";

  installSettingsCodecs({});
  // This entry was looked up before the reset and accepts the text now, so it consults the
  // installed checks at each call.
  EXPECT_TRUE(entry->set(s, u"x@y"));
  EXPECT_EQ(entry->set(s, std::u16string(65, u'a')).problem(), u"at most 64 characters");
  EXPECT_EQ(entry->set(s, u"a\tb").problem(), u"no control characters");
}

}  // namespace
}  // namespace qv
