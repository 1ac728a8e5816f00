#include "mcp/naming/McpDisplayName.h"

#include <gtest/gtest.h>

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsRegistry.h"

namespace qv::mcp {
namespace {

TEST(McpDisplayNameTest, TrimsAndRefusesLongOrControlTexts) {
  EXPECT_EQ(trimDisplayName(u" \t Desk 7 \n"), u"Desk 7");
  EXPECT_EQ(trimDisplayName(u"   "), u"");
  struct Case {
    std::u16string text;
    std::u16string refusal;  // empty: taken
  };
  const Case kCases[] = {
      {u"Desk", u""},
      {u"  " + std::u16string(64, u'a') + u"  ", u""},
      {std::u16string(65, u'a'), u"at most 64 characters"},
      {u"a\tb", u"no control characters"},
      {u"a\x7F", u"no control characters"},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    const Checked<void> checked = checkDisplayName(c.text);
    EXPECT_EQ(checked ? u"" : checked.problem(), c.refusal);
  }
}

TEST(McpDisplayNameTest, InstalledItChecksTheSettingsKey) {
  SettingsCodecs codecs;
  addDisplayNameCheck(codecs);
  installSettingsCodecs(codecs);
  SettingsProblems problems;
  Settings s = readSettings("mcp.displayName=  Desk\x01  \n", &problems);
  EXPECT_EQ(problems, SettingsProblems{u"mcp.displayName: no control characters"});
  const SettingEntry* entry = SettingsRegistry::find(u"mcp.displayName");
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->set(s, u"  Node 1  "));
  EXPECT_EQ(s.mcp.displayName, u"Node 1");
  installSettingsCodecs({});
}

}  // namespace
}  // namespace qv::mcp
