// Settings that the command line changes in the running window: the command says done only once the
// settings file keeps the change, and says why when it cannot.

#include <QRect>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>

#include "app/frame/CMainFrame.h"
#include "cli/run/CommandRunner.h"
#include "cli/run/PipeInstanceLink.h"
#include "cli/support/CliTestSupport.h"
#include "core/settings/SettingsFile.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "support/files/FullDisk.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

// Runs the favorites command against a live window in the same process, once with room to save and
// once without. The coordinator must win the election before the frame is built on it, and the
// link then reaches that instance by the same name. Each run's exit code and captured output are
// compared with the favorites read back from the settings file, so the reply is checked against
// what was really stored.
struct CommandRun {
  int code = -1;
  test::CapturedOutput output;
};

TEST(FrameSettingsRequests, AFavoriteTheWindowCannotSaveIsAFailureOfTheCommand) {
  test::TempFolder folder;
  test::PrivateRuntime runtime;
  runtime.enter(folder.path("run"));
  for (const char* name : {"data", "lock", "kept", "lost"})
    std::filesystem::create_directories(folder.path(name));
  ::chmod(folder.path("lock").c_str(), 0700);
  {
    InstanceCoordinator coordinator(u"Varnek");
    ASSERT_EQ(coordinator.elect({}, 1000), ElectionResult::Primary);
    WindowStartRequest start;
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.coordinator = &coordinator;
    CMainFrame frame(start);
    ASSERT_TRUE(frame.createWindow(QRect(0, 0, 800, 500)));

    PipeInstanceLink link(u"Varnek");
    cli::CommandEnvironment environment;
    environment.instance = &link;
    environment.dataFolder.dataFolder = folder.wide("data");
    environment.dataFolder.settingsFile = folder.wide("data/settings.ini");
    environment.lockFolder = folder.wide("lock");
    // The window answers on its own thread, so the command runs beside it as another process would.
    const auto addFavorite = [&](const std::string& path) {
      CommandRun run;
      const auto parsed = std::get<cli::ParsedCommandLine>(test::parse({"favorites", "add", path}));
      std::atomic<bool> done = false;
      // The thread captures run by reference, so it must be joined before run is returned. Joining
      // without the wait would block the thread the window has to answer on.
      std::thread sender([&] {
        run.code = sendToRunningInstance(parsed, environment, run.output);
        done = true;
      });
      EXPECT_TRUE(test::waitForQtCondition([&] { return done.load(); }));
      sender.join();
      return run;
    };
    // Reads the file afresh on each call, so it shows what was saved and not what the window holds
    // in memory.
    const auto savedFavorites = [&] {
      return readSettings(folder.read("data/settings.ini"), nullptr).favoriteFolders;
    };

    const CommandRun kept = addFavorite(folder.path("kept"));
    EXPECT_EQ(kept.code, 0) << kept.output.err;
    EXPECT_EQ(kept.output.out, "Done (applied by the running Varnek).\n");
    EXPECT_EQ(savedFavorites(), std::vector<std::u16string>{folder.wide("kept")});

    test::FullDisk full(64);
    ASSERT_TRUE(full.active());
    const CommandRun lost = addFavorite(folder.path("lost"));
    // Ended before the checks, so the file is read back under normal conditions.
    full.end();
    EXPECT_NE(lost.code, 0);
    EXPECT_EQ(lost.output.out, "");
    EXPECT_NE(
        lost.output.err.find("the running Varnek made the change but could not save it: File too large"),
        std::string::npos)
        << lost.output.err;
    // The failed save left the earlier content whole: "kept" is still there and "lost" was not
    // added.
    EXPECT_EQ(savedFavorites(), std::vector<std::u16string>{folder.wide("kept")});
  }
  // The inner block has closed, so link, frame and coordinator are already destroyed when the
  // runtime is left.
  runtime.leave();
}

}  // namespace
}  // namespace qv::app
