/*
 * Checks how a settings text of an older layout reaches schema 3, first as a plain text conversion
 * and then through a full load, edit and save on disk. The second test reads the old file, takes
 * the base text, changes one setting and saves, then reads the file again. Both rest on the same
 * rule: line.wrap=0 from before schema 3 is read as on, while in schema 3 it means off.
 */
#include "core/settings/SettingsLayout.h"

#include <gtest/gtest.h>

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsSave.h"
#include "core/settings/SettingsText.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(SettingsLayoutTest, AnOlderTextIsUpgradedToWhatItReadsAs) {
  // Migrated keys are dropped from their place and appended at the end with their new values,
  // while tray.close and unknown keys stay where they were. Comments and lines without an equals
  // sign are lost.
  const std::string upgraded = upgradeSettingsText(
      "# old\nschema=1\ntray.close=1\nline.wrap=0\nfuture.key=x\nno equals\nview.theme=2\n");
  EXPECT_EQ(upgraded,
            "# Varnek settings (UTF-8, key=value)\nschema=3\ntray.close=1\nfuture.key=x\nview.theme=2\n"
            "general.closeAction=1\nline.wrap=1\n");
  EXPECT_EQ(upgradeSettingsText("line.wrap=0\n"),
            "# Varnek settings (UTF-8, key=value)\nschema=3\ngeneral.closeAction=0\nline.wrap=1\n")
      << "no schema: layout 1";
  EXPECT_EQ(upgradeSettingsText("schema=2\ngeneral.closeAction=2\nline.wrap=0\n"),
            "# Varnek settings (UTF-8, key=value)\nschema=3\ngeneral.closeAction=2\nline.wrap=1\n");
  // A current or newer schema, or a text with no settings at all, comes back unchanged, so
  // line.wrap=0 keeps its value there.
  for (const std::string_view same : {"schema=3\nline.wrap=0\n", "schema=4\nline.wrap=0\n", "# only\n", ""}) {
    EXPECT_EQ(upgradeSettingsText(same), same);
  }
}

// A user's change to a migrated key sticks after a save, and the migration is not made again at the
// next start; a key the user did not change keeps what the older file was read as.
TEST(SettingsLayoutTest, SavingOverAnOlderLayoutWritesTheCurrentOne) {
  struct Case {
    std::string_view disk;
    std::uint8_t closeAction;  // as read from the older file
  };
  // The second case has both close keys in layout 1, where tray.close wins; in layout 2
  // general.closeAction counts.
  const Case kCases[] = {
      {"tray.close=1\nline.wrap=0\nview.tabWidth=8\n", 1},
      {"schema=1\ntray.close=0\ngeneral.closeAction=2\nline.wrap=0\nview.tabWidth=8\n", 0},
      {"schema=2\ngeneral.closeAction=2\nline.wrap=0\nview.tabWidth=8\n", 2},
  };
  for (const Case& c : kCases) {
    for (const bool turnWrapOff : {true, false}) {
      test::TempFolder folder;
      folder.write("settings.ini", std::string(c.disk));
      SettingsSaveOptions options;
      options.dataFolder = folder.wide();
      options.lockFolder = folder.wide();

      Settings settings = readSettings(folder.read("settings.ini"), nullptr);
      ASSERT_TRUE(settings.line.wrap) << c.disk;
      ASSERT_EQ(settings.general.closeAction, c.closeAction) << c.disk;
      // The base has to be taken before the edit below, since the save tells the user's change
      // from the difference between the two.
      const std::string base = migrateInvestigationRoots(settings);
      if (turnWrapOff) {
        settings.line.wrap = false;
      } else {
        // Leaves wrap untouched, so the save must replace the old line.wrap=0 by itself.
        settings.appearance.theme = 2;
      }
      ASSERT_TRUE(saveSettingsFile(options, base, settings)) << c.disk;

      const std::string saved = folder.read("settings.ini");
      EXPECT_NE(saved.find("\nschema=3\n"), std::string::npos) << saved;
      SettingsProblems problems;
      const Settings again = readSettings(saved, &problems);
      EXPECT_TRUE(problems.empty()) << c.disk;
      EXPECT_EQ(again.line.wrap, !turnWrapOff) << c.disk;
      EXPECT_EQ(again.general.closeAction, c.closeAction) << c.disk;
      EXPECT_EQ(again.viewer.tabWidth, 8u) << c.disk;
      // Covers the remaining fields, so nothing else may shift between the record saved and the
      // one read back.
      EXPECT_EQ(again, settings) << c.disk;
    }
  }
}

}  // namespace
}  // namespace qv
