/*
 * Checks the three-way merge that lets several processes save to one settings file. The base is
 * the text a process started from, ours is what it wants to write and disk is what the file holds
 * now. Keys are compared in groups, so a list or a window position moves as a whole: a group
 * changed since the base comes from ours, others come from the disk. Groups named in the optional
 * last argument come from the disk in either case.
 */
#include "core/settings/SettingsMerge.h"

#include <gtest/gtest.h>

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsText.h"

namespace qv {
namespace {

TEST(SettingsMergeTest, GroupsOfKeys) {
  struct Case {
    std::string_view key;
    std::string_view group;
  };
  // A numeric part ends the group name, so the items of a list share one group. Window position
  // keys share a group too, but the toolbar key stands alone. In "a.1b.c" the middle part is not a
  // pure number, so the key is its own group.
  constexpr Case kCases[] = {
      {"monitor.source.3.path", "monitor.source."},
      {"search.history.12", "search.history."},
      {"mcp.access.0", "mcp.access."},
      {"window.left", "window.placement"},
      {"window.dpi", "window.placement"},
      {"window.toolbar", "window.toolbar"},
      {"metrics.picker.top", "metrics.picker"},
      {"view.tabWidth", "view.tabWidth"},
      {"line.mode.json", "line.mode.json"},
      {"a.1b.c", "a.1b.c"},
  };
  for (const auto& c : kCases) EXPECT_EQ(settingsGroupOf(c.key), c.group) << c.key;
}

TEST(SettingsMergeTest, GroupingKeepsWholeLinesAndDropsTheRest) {
  // The byte order mark and the carriage returns must not end up in keys or lines. The second
  // favorite comes after another key and still joins the first, and the order follows the first
  // appearance of a group.
  const SettingsGroups groups = groupSettingsLines(
      "\xEF\xBB\xBF# c\r\nfavorite.0=/a\r\n\r\nview.theme=1\nfavorite.1=/b\n[x]\nno equals\n");
  EXPECT_EQ(groups.order, (std::vector<std::string>{"favorite.", "view.theme"}));
  EXPECT_EQ(groups.lines.at("favorite."), (std::vector<std::string>{"favorite.0=/a", "favorite.1=/b"}));
}

std::string merge(const std::string& base, const std::string& ours, const std::string& disk,
                  std::span<const std::string_view> fromDisk = {}) {
  return mergeSettingsText(base, ours, disk, fromDisk);
}

TEST(SettingsMergeTest, TwoWindowsKeepEachOthersChanges) {
  const Settings start;
  const std::string base = writeSettingsText(start);
  Settings first = start;
  first.viewer.tabWidth = 8;
  Settings second = start;
  second.appearance.theme = 2;
  const std::string afterFirst = merge(base, writeSettingsText(first), base);
  // The second window still has the old base, so its tab width equals the base and the 8 already
  // on disk is kept.
  const std::string afterSecond = merge(base, writeSettingsText(second), afterFirst);
  const Settings result = readSettings(afterSecond, nullptr);
  EXPECT_EQ(result.viewer.tabWidth, 8u);
  EXPECT_EQ(result.appearance.theme, 2);
}

TEST(SettingsMergeTest, UnknownKeysAndNewerSchemaSurviveEverySave) {
  const std::string base = writeSettingsText(Settings());
  std::string disk = base + "future.option=42\n";
  disk.replace(disk.find("schema=3"), 8, "schema=4");
  Settings ours;
  for (int i = 0; i < 3; ++i) {
    ours.viewer.tabWidth = 5 + i;
    // Each result becomes the next disk text while the base stays the same, as in a process that
    // saves repeatedly with tab widths 5, 6 and 7.
    disk = merge(base, writeSettingsText(ours), disk);
  }
  // Our text says schema=3, yet the higher number on disk must not be lowered.
  EXPECT_TRUE(disk.starts_with("# Varnek settings (UTF-8, key=value)\nschema=4\n"));
  EXPECT_NE(disk.find("future.option=42\n"), std::string::npos);
  EXPECT_NE(disk.find("view.tabWidth=7\n"), std::string::npos);
}

TEST(SettingsMergeTest, RemovedListItemsGoWhileAnotherProcessAddsAKey) {
  Settings start;
  start.favoriteFolders = {u"/a", u"/b"};
  const std::string base = writeSettingsText(start);
  const std::string disk = base + "other.key=1\n";
  Settings ours = start;
  // The remaining folder moves from favorite.1 to favorite.0. Merged key by key, the old
  // favorite.1=/b could stay behind and list the folder twice.
  ours.favoriteFolders = {u"/b"};
  const std::string merged = merge(base, writeSettingsText(ours), disk);
  EXPECT_EQ(readSettings(merged, nullptr).favoriteFolders, std::vector<std::u16string>{u"/b"});
  EXPECT_EQ(merged.find("favorite.1="), std::string::npos);
  EXPECT_NE(merged.find("other.key=1\n"), std::string::npos);
}

TEST(SettingsMergeTest, LinkedWindowLeavesTheMainWindowsGroupsAlone) {
  Settings start;
  const std::string base = writeSettingsText(start);
  Settings main = start;
  main.monitoredSources.emplace_back().path = u"/main.log";
  main.window.placement = {0, 0, 800, 600, false, 96, true};
  const std::string disk = writeSettingsText(main);
  Settings linked = start;
  linked.monitoredSources.emplace_back().path = u"/linked.log";
  AlertRule& rule = linked.alertRules.emplace_back();
  rule.id = 1;
  rule.pattern = u"x";
  linked.window.placement = {5, 5, 50, 50, false, 96, true};
  linked.viewer.tabWidth = 2;
  // Groups for which the linked window's own values must not reach the file, although it changed
  // three of them.
  constexpr std::string_view kMainGroups[] = {"alert.", "monitor.source.", "search.session.",
                                              "window.placement"};
  const Settings result = readSettings(merge(base, writeSettingsText(linked), disk, kMainGroups), nullptr);
  ASSERT_EQ(result.monitoredSources.size(), 1u);
  EXPECT_EQ(result.monitoredSources[0].path, u"/main.log");
  // The disk has no alert lines, and that absence wins as well: the linked window's rule is not
  // added.
  EXPECT_TRUE(result.alertRules.empty());
  EXPECT_EQ(result.window.placement.right, 800);
  // The tab width is in no listed group, so this change is saved normally.
  EXPECT_EQ(result.viewer.tabWidth, 2u);
}

}  // namespace
}  // namespace qv
