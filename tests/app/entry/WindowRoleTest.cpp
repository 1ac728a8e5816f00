/*
 * Writes a settings file into a temporary folder and checks what loadStartupSettings makes of it,
 * the start mode and the list of problems it is given.
 */
#include "app/entry/WindowRole.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/settings/SettingsText.h"
#include "core/text/Utf.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

TEST(WindowRoleTest, StartupSettingsTakeTheFileAndTheOverridesOfTheStartMode) {
  test::TempFolder folder;
  Settings saved;
  // Marks that the file was read: the load must bring back this false.
  saved.viewer.followOnOpen = false;
  saved.general.restoreWorkspace = true;
  folder.write("settings.ini", writeSettingsText(saved));
  DataPaths paths;
  paths.settingsFile = folder.wide("settings.ini");
  struct Case {
    bool safeMode;
    bool forensic;
    bool restoreWorkspace;
  };
  // The file says true for restoreWorkspace; safe mode or forensic mode, each alone, turns it off
  // in the loaded settings.
  const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    cli::ParsedCommandLine parsed;
    parsed.global.safeMode = c.safeMode;
    parsed.global.forensic = c.forensic;
    std::vector<std::u16string> problems;
    Settings settings = loadStartupSettings(paths, parsed, problems);
    EXPECT_FALSE(settings.viewer.followOnOpen) << "the file was not read";
    EXPECT_EQ(settings.general.restoreWorkspace, c.restoreWorkspace) << c.safeMode << c.forensic;
    EXPECT_EQ(settings.mcp.httpEnabled, false);
  }
}

TEST(WindowRoleTest, AMissingSettingsFileIsSilentAnUnreadableOneIsAProblem) {
  test::TempFolder folder;
  DataPaths paths;
  paths.settingsFile = folder.wide("settings.ini");
  // Both loads share this list, so the single problem at the end also shows that the first load
  // added none.
  std::vector<std::u16string> problems;
  (void)loadStartupSettings(paths, {}, problems);
  EXPECT_TRUE(problems.empty());

  ::mkdir(folder.path("settings.ini").c_str(), 0700);  // a folder where the file should be
  (void)loadStartupSettings(paths, {}, problems);
  ASSERT_EQ(problems.size(), 1u);
  // rfind from position 0 can match at the start only, so the reason after the colon is left open.
  EXPECT_EQ(problems[0].rfind(u"settings.ini could not be read: ", 0), 0u) << toUtf8(problems[0]);
}

}  // namespace
}  // namespace qv::app
