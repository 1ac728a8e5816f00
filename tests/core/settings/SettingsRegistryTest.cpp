/*
 * Checks the registry of public settings, where each entry turns one field of a Settings record
 * into text and back. The tests look an entry up by key, call set with user input and read the
 * outcome with get, which prints a canonical form that may differ from the input. A refused input
 * yields a message and must leave the record alone. The helpers built on the entries are covered
 * too: restoring defaults, tidying typed input and copying a whole record.
 */
#include "core/settings/SettingsRegistry.h"

#include <gtest/gtest.h>

#include <set>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

std::string registryU8(std::u16string_view text) {
  return utf16ToUtf8(text);
}

// The key must be in the table, since the result is a reference to its entry and cannot express a
// miss. The failure message names the key, which a bare null check would not.
const SettingEntry& entry(std::u16string_view key) {
  const SettingEntry* found = SettingsRegistry::find(key);
  if (!found) ADD_FAILURE() << "no entry " << registryU8(key);
  return *found;
}

TEST(SettingsRegistryTest, DefaultRecordPrintsTheDefaultColumnInTableOrder) {
  struct Row {
    std::u16string_view key;
    std::u16string_view text;
  };
  // The order counts: rows are compared with the registry by position, so a new setting goes in at
  // the same place in both. The texts are what get prints, not what the file stores: choices
  // appear by name, durations in milliseconds with their unit, and the index limit in megabytes,
  // where 16384 stands for 17179869184 bytes.
  constexpr Row kDefaults[] = {
      {u"general.singleInstance", u"true"},
      {u"general.closeAction", u"ask"},
      {u"general.linkedWindowsOnExit", u"ask"},
      {u"general.minimizeToTray", u"false"},
      {u"general.trayIcon", u"true"},
      {u"general.restoreWindow", u"true"},
      {u"general.restoreWorkspace", u"true"},
      {u"viewer.lineNumbers", u"true"},
      {u"viewer.observationTime", u"false"},
      {u"viewer.followOnOpen", u"true"},
      {u"viewer.newLinesWhenPaused", u"true"},
      {u"viewer.highlightCurrentLine", u"true"},
      {u"viewer.wordWrap", u"false"},
      {u"line.wrap", u"true"},
      {u"line.layout", u"record"},
      {u"line.splitRatio", u"500"},
      {u"line.colorize", u"true"},
      {u"terminal.profile", u"auto"},
      {u"terminal.scrollback", u"10000"},
      {u"viewer.tabWidth", u"4"},
      {u"viewer.liveFrameRate", u"60"},
      {u"viewer.encoding", u"auto"},
      {u"index.autoMaxMB", u"16384"},
      {u"appearance.fontFamily", u""},
      {u"appearance.fontSize", u"10"},
      {u"appearance.theme", u"system"},
      {u"appearance.lineSpacing", u"1"},
      {u"monitoring.pollInterval", u"250ms"},
      {u"monitoring.pollIntervalHidden", u"2000ms"},
      {u"rotation.policy", u"follow-name"},
      {u"rotation.retainedFiles", u"5"},
      {u"rotation.followDatedNames", u"true"},
      {u"rotation.seriesHistory", u"7"},
      {u"search.matchCase", u"false"},
      {u"search.regex", u"false"},
      {u"search.wrap", u"true"},
      {u"search.historyLimit", u"30"},
      {u"search.sessions", u"10"},
      {u"search.interactiveSpeed", u"true"},
      {u"alerts.history", u"true"},
      {u"alerts.historyPreview", u"full"},
      {u"alerts.historyInMemory", u"100"},
      {u"alerts.historyMaxRecords", u"10000"},
      {u"alerts.historyMaxAgeDays", u"90"},
      {u"alerts.notificationText", u"true"},
      {u"alerts.incidentMaxCount", u"1000"},
      {u"alerts.incidentMaxAgeDays", u"90"},
      {u"alerts.incidentMaxMB", u"512"},
      {u"evidence.maxStoreMB", u"2048"},
      {u"evidence.maxPackageMB", u"256"},
      {u"evidence.maxFullFileMB", u"4000"},
      {u"evidence.minFreeMB", u"1024"},
      {u"evidence.warnPercent", u"80"},
      {u"export.encoding", u"utf-8"},
      {u"export.lineEndings", u"preserve"},
      {u"cleanup.evidenceCopies", u"day"},
      {u"privacy.searchHistory", u"true"},
      {u"privacy.jobHistory", u"true"},
      {u"privacy.recentFiles", u"true"},
      {u"privacy.recentFolders", u"true"},
      {u"privacy.recentFilesLimit", u"50"},
      {u"privacy.recentFoldersLimit", u"30"},
      {u"explorer.showHidden", u"false"},
      {u"explorer.filter", u""},
      {u"explorer.searchSubfolders", u"true"},
      {u"explorer.workers", u"0"},
      {u"shell.jumpList", u"true"},
      {u"shell.jumpRecentFiles", u"true"},
      {u"shell.jumpRecentFolders", u"true"},
      {u"shell.jumpFavorites", u"true"},
      {u"shell.portableIntegration", u"false"},
      {u"metrics.interval", u"1"},
      {u"metrics.retention", u"15"},
      {u"metrics.counterNames", u"system"},
      {u"mcp.allowWindow", u"false"},
      {u"mcp.allowFormatSave", u"false"},
      {u"mcp.allowSearchSave", u"false"},
      {u"mcp.allowAlertManage", u"false"},
      {u"mcp.allowEvidenceSave", u"false"},
      {u"mcp.trace.record", u"true"},
      {u"mcp.trace.memoryOnly", u"false"},
      {u"mcp.trace.embedInEvidence", u"false"},
      {u"mcp.displayName", u""},
      {u"mcp.exposeComputerName", u"false"},
      {u"mcp.exposeUserName", u"false"},
      {u"mcp.exposeUserDomain", u"false"},
      {u"mcp.http.enabled", u"false"},
      {u"mcp.http.bind", u"loopback"},
      {u"mcp.http.port", u"47711"},
      {u"log.level", u"info"},
      {u"log.includePaths", u"false"},
      {u"log.maxFileKB", u"1024"},
      {u"log.maxFiles", u"5"},
      {u"log.maxDays", u"14"},
  };
  const auto entries = SettingsRegistry::entries();
  // Has to stop the test on a mismatch, because the loop below uses one index for both tables.
  ASSERT_EQ(entries.size(), std::size(kDefaults));
  const Settings defaults;
  std::set<std::u16string_view> keys;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].key, kDefaults[i].key) << i;
    EXPECT_EQ(entries[i].get(defaults), kDefaults[i].text) << registryU8(entries[i].key);
    keys.insert(entries[i].key);
  }
  // Equal sizes mean that no insert met a key already there.
  EXPECT_EQ(keys.size(), entries.size()) << "keys are unique";
}

TEST(SettingsRegistryTest, FindIsExactAndCaseSensitive) {
  EXPECT_NE(SettingsRegistry::find(u"viewer.tabWidth"), nullptr);
  EXPECT_EQ(SettingsRegistry::find(u"Viewer.tabWidth"), nullptr);
  EXPECT_EQ(SettingsRegistry::find(u"viewer.tabwidth"), nullptr);
  // Keys are not trimmed, so a trailing blank is enough to miss.
  EXPECT_EQ(SettingsRegistry::find(u"viewer.tabWidth "), nullptr);
  // A null pointer counts as an unknown key. The cast gives it the type of a character pointer, as
  // a caller would pass it.
  EXPECT_EQ(SettingsRegistry::find(static_cast<const char16_t*>(nullptr)), nullptr);
}

TEST(SettingsRegistryTest, SetParsesChecksAndStores) {
  // An empty error marks a row that must succeed, and only then is the printed text compared. Rows
  // that must fail leave it empty.
  struct Case {
    std::u16string_view key;
    std::u16string_view input;
    std::u16string_view printed;  // get after a successful set
    std::u16string_view error;    // the message of a failed set
  };
  // One character over the limit of 64. It needs a name because the rows hold views, which do not
  // keep a temporary string alive.
  const std::u16string tooLong(65, u'a');
  // The number 18446744073709551620 is 2^64 + 4, so a parser that wraps around would see 4 and
  // accept it as a tab width. The input 1m30s is 90000ms, too long for the visible poll interval
  // but fine for the hidden one. Blanks are treated by type: whole numbers refuse them, the font
  // size accepts a leading one, the display name is trimmed and the explorer filter keeps them.
  // Choices must match in case, while the encoding takes UTF8 and prints utf-8.
  const Case kCases[] = {
      {u"viewer.tabWidth", u"16", u"16", u""},
      {u"viewer.tabWidth", u"0", u"", u"expected a number from 1 to 16"},
      {u"viewer.tabWidth", u"+4", u"", u"expected a number from 1 to 16"},
      {u"viewer.tabWidth", u" 4", u"", u"expected a number from 1 to 16"},
      {u"viewer.tabWidth", u"4 ", u"", u"expected a number from 1 to 16"},
      {u"viewer.tabWidth", u"18446744073709551620", u"", u"expected a number from 1 to 16"},
      {u"index.autoMaxMB", u"1048576", u"1048576", u""},
      {u"index.autoMaxMB", u"1048577", u"", u"expected a number from 0 to 1048576"},
      {u"monitoring.pollInterval", u"250ms", u"250ms", u""},
      {u"monitoring.pollInterval", u"1m", u"60000ms", u""},
      {u"monitoring.pollInterval", u"2s", u"2000ms", u""},
      {u"monitoring.pollInterval", u"250", u"",
       u"expected a duration from 50ms to 60000ms, e.g. 250ms or 2s"},
      {u"monitoring.pollInterval", u"1m30s", u"",
       u"expected a duration from 50ms to 60000ms, e.g. 250ms or 2s"},
      {u"monitoring.pollIntervalHidden", u"1m30s", u"90000ms", u""},
      {u"general.singleInstance", u"on", u"true", u""},
      {u"general.singleInstance", u"0", u"false", u""},
      {u"general.singleInstance", u"True", u"", u"expected true or false"},
      {u"general.closeAction", u"tray", u"tray", u""},
      {u"general.closeAction", u"Exit", u"", u"expected one of: exit, tray, ask"},
      {u"metrics.interval", u"30", u"30", u""},
      {u"metrics.interval", u"3", u"", u"expected one of: 1, 2, 5, 10, 30"},
      {u"viewer.encoding", u"UTF8", u"utf-8", u""},
      {u"viewer.encoding", u"latin1", u"",
       u"expected auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250 or windows-1252"},
      {u"appearance.fontSize", u"10.5", u"10.5", u""},
      {u"appearance.fontSize", u" 6", u"6", u""},
      {u"appearance.fontSize", u"5.9", u"", u"expected a point size from 6 to 48"},
      {u"appearance.fontSize", u"49", u"", u"expected a point size from 6 to 48"},
      {u"appearance.fontSize", u"10pt", u"", u"expected a point size from 6 to 48"},
      {u"appearance.fontSize", u"nan", u"", u"expected a point size from 6 to 48"},
      {u"appearance.lineSpacing", u"0.8", u"0.8", u""},
      {u"appearance.lineSpacing", u"3.01", u"", u"expected a factor from 0.8 to 3.0"},
      {u"mcp.displayName", u"  Analyst 7 ", u"Analyst 7", u""},
      {u"mcp.displayName", u"   ", u"", u""},
      {u"mcp.displayName", tooLong, u"", u"at most 64 characters"},
      {u"mcp.displayName", u"a\tb", u"", u"no control characters"},
      {u"explorer.filter", u" *.log;*.txt ", u" *.log;*.txt ", u""},
  };
  for (const auto& c : kCases) {
    const SettingEntry& e = entry(c.key);
    Settings s;
    // The display name is empty by default, so without this a refused name that cleared the field
    // would look like one that left it alone. It also shows that a name of blanks, which is
    // accepted, really empties the field.
    s.mcp.displayName = u"before";
    // Taken through get, so it is in the same printed form as the later comparison.
    const std::u16string before = e.get(s);
    const Checked<void> done = e.set(s, c.input);
    if (c.error.empty()) {
      EXPECT_TRUE(done) << registryU8(c.key) << " " << registryU8(c.input) << ": "
                        << registryU8(done ? u"" : done.problem());
      EXPECT_EQ(e.get(s), c.printed) << registryU8(c.key) << " " << registryU8(c.input);
    } else {
      // The placeholder makes an input that was wrongly accepted show up as a readable mismatch,
      // and the problem text is only asked for after a failure.
      EXPECT_EQ(done ? u"(none)" : done.problem(), c.error)
          << registryU8(c.key) << " " << registryU8(c.input);
      EXPECT_EQ(e.get(s), before) << "a failed set leaves the field: " << registryU8(c.key);
    }
  }
}

TEST(SettingsRegistryTest, AutoIndexIsStoredInBytesAndEnumOutsideItsChoicesPrintsEmpty) {
  Settings s;
  ASSERT_TRUE(entry(u"index.autoMaxMB").set(s, u"1048576"));
  // 1048576 megabytes times 1048576 bytes is 2^40. This is the upper limit of the entry, and it
  // needs a 64-bit field.
  EXPECT_EQ(s.index.autoMaxBytes, 1099511627776ull);
  // Writes the field directly, since set would refuse such a value. A record can hold a number
  // that matches none of the choices, and get must cope with it.
  s.general.closeAction = 7;
  EXPECT_EQ(entry(u"general.closeAction").get(s), u"");
  s.viewer.encoding = 9;
  // The encoding differs from the other choice: an unknown number prints as auto, not as an empty
  // text.
  EXPECT_EQ(entry(u"viewer.encoding").get(s), u"auto");
}

TEST(SettingsRegistryTest, RestoreDefaultsCountsOnlyKnownChangedKeys) {
  Settings s;
  constexpr std::u16string_view kKeys[] = {u"viewer.tabWidth", u"no.such.key", u"appearance.theme",
                                           u"monitoring.pollInterval"};
  // Nothing differs from the defaults yet, so the count is 0; the key that does not exist is
  // passed over without stopping the rest.
  EXPECT_EQ(restoreSettingDefaults(s, kKeys), 0u);
  EXPECT_EQ(s, Settings());
  s.viewer.tabWidth = 8;
  s.appearance.theme = 2;
  // Two of the four keys count: the poll interval is known but was never changed, and the unknown
  // key is skipped again.
  EXPECT_EQ(restoreSettingDefaults(s, kKeys), 2u);
  EXPECT_EQ(s, Settings());
}

TEST(SettingsRegistryTest, NormalizeTrimsAndGivesBareDurationsTheirUnit) {
  // Set refuses a duration without a unit, so a bare number typed by the user gets "ms" here,
  // before it is handed on.
  EXPECT_EQ(normalizeSettingInput(u"  250 \t", entry(u"monitoring.pollInterval")), u"250ms");
  EXPECT_EQ(normalizeSettingInput(u" 2s ", entry(u"monitoring.pollInterval")), u"2s");
  // Only durations gain a unit. The number is not checked either: 250 is far above the largest tab
  // width, and refusing it is left to set.
  EXPECT_EQ(normalizeSettingInput(u" 250 ", entry(u"viewer.tabWidth")), u"250");
  // Blank input stays empty and does not turn into a lone "ms".
  EXPECT_EQ(normalizeSettingInput(u"   ", entry(u"monitoring.pollInterval")), u"");
}

TEST(SettingsRegistryTest, CopyComparesEqualKeyByKeyAndSharesNothing) {
  Settings source;
  source.favoriteFolders = {u"/var/log"};
  source.appearance.fontFamily = u"Mono";
  source.monitoredSources.emplace_back().path = u"/var/log/syslog";
  Settings copy = copySettings(source);
  // Comparing entry by entry names the key that went wrong, which the comparison of whole records
  // below cannot do.
  for (const auto& e : SettingsRegistry::entries())
    EXPECT_EQ(e.get(copy), e.get(source)) << registryU8(e.key);
  // Also covers what has no public entry, such as the favorite folders and the monitored sources.
  EXPECT_EQ(copy, source);
  // Changes a string, the length of a list and a field inside a list element, so that sharing at
  // any of these depths would show in the source.
  ASSERT_TRUE(entry(u"appearance.fontFamily").set(copy, u"Other"));
  copy.favoriteFolders.push_back(u"/tmp");
  copy.monitoredSources[0].path = u"/changed";
  EXPECT_EQ(source.appearance.fontFamily, u"Mono");
  EXPECT_EQ(source.favoriteFolders.size(), 1u);
  EXPECT_EQ(source.monitoredSources[0].path, u"/var/log/syslog");
}

}  // namespace
}  // namespace qv
