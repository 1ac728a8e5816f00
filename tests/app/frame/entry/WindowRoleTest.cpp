/*
 * Checks two parts of a window's start: the settings it takes and the way it first appears. The
 * settings tests put a settings.ini, or a folder of that name, into a temporary folder, pass its
 * path through DataPaths and look at what loadStartupSettings returns and what it adds to the list
 * of problems. The appearance test builds a frame per combination of start options, gives it to
 * showStartedWindow with a placement saved maximized, and then reads the window state, the tray
 * notifier and the status text.
 */
#include "app/alerts/AlertsComponent.h"
#include "app/frame/WindowRole.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/alertsnotify/TrayNotifier.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/status/StatusComponent.h"
#include "core/settings/SettingsText.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"

namespace qv::app {
namespace {

TEST(WindowRoleTest, StartupSettingsTakeTheFileAndTheOverridesOfTheStartMode) {
  test::TempFolder folder;
  Settings saved;
  saved.viewer.followOnOpen = false;
  // Saved as true so that a false in the loop must come from the start mode: with safeMode set the
  // file still says true, yet false is expected.
  saved.general.restoreWorkspace = true;
  folder.write("settings.ini", writeSettingsText(saved));
  DataPaths paths;
  paths.settingsFile = folder.wide("settings.ini");
  struct Case {
    bool safeMode;
    bool forensic;
    bool restoreWorkspace;
  };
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
  std::vector<std::u16string> problems;
  (void)loadStartupSettings(paths, {}, problems);
  // The same list goes into both calls, so this check also ties the single problem counted below
  // to the second call.
  EXPECT_TRUE(problems.empty());

  ::mkdir(folder.path("settings.ini").c_str(), 0700);  // a folder where the file should be
  (void)loadStartupSettings(paths, {}, problems);
  ASSERT_EQ(problems.size(), 1u);
  // rfind from position 0 can match at the start alone, which makes this a prefix test; the reason
  // after the colon is left open.
  EXPECT_EQ(problems[0].rfind(u"settings.ini could not be read: ", 0), 0u) << toUtf8(problems[0]);
}

// --tray wins over --minimized, and --minimized over a placement saved maximised.
TEST(WindowRoleTest, TheStartOptionsDecideHowTheWindowFirstAppears) {
  struct Case {
    bool tray;
    bool minimized;
    bool linked;
    Qt::WindowState state;
  };
  const Case cases[] = {
      {true, true, false, Qt::WindowMinimized},  // behind the icon, or minimised without one
      {false, true, false, Qt::WindowMinimized},
      {true, false, true, Qt::WindowMaximized},  // a linked window keeps no icon: --tray passes it by
      {false, false, false, Qt::WindowMaximized},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    WindowStartRequest start;
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    CMainFrame frame(start);
    ASSERT_TRUE(frame.createWindow(QRect(0, 0, 900, 600)));
    cli::GlobalOptions global;
    global.tray = c.tray;
    global.minimized = c.minimized;
    SavedPlacement placement;
    placement.valid = true;
    placement.maximized = true;
    showStartedWindow(frame, global, c.linked, placement);
    // The first case sets tray and minimized: with a notification area it ends in the branch
    // below, without one it goes on to the WindowMinimized check. The linked case makes this
    // false, so it must stay maximized and get no notice.
    const bool toTray = c.tray && !c.linked;
    if (toTray && TrayNotifier::available()) {
      EXPECT_FALSE(frame.isVisible());
      EXPECT_TRUE(frame.components().alerts_->alertNotifier().shown());
      continue;
    }
    EXPECT_TRUE(frame.windowState().testFlag(c.state)) << c.tray << c.minimized << c.linked;
    if (toTray) {
      EXPECT_EQ(frame.components().status_->statusText(),
                u"This desktop has no notification area - Varnek was minimized instead");
    } else {
      EXPECT_NE(frame.components().status_->statusText(),
                u"This desktop has no notification area - Varnek was minimized instead");
    }
  }
}

}  // namespace
}  // namespace qv::app
