// The settings save with a fake window: what a save takes from the window first, who hears of a save,
// safe mode's refusal, and the baseline the next save merges against.

#include "app/settingssave/SettingsSaveComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/linkedwindows/ILinkedSettings.h"
#include "app/recent/IRecentEntries.h"
#include "app/settingssave/ISettingsFileHost.h"
#include "core/settings/RecentLists.h"
#include "core/settings/SettingsText.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"

namespace qv::app {
namespace {

// One object plays all the window roles the component talks to. Counters and lists record the
// calls, and both settings() overloads return the same object, so what a save takes from the
// window is also what it writes.
class FakeSettingsFileWindow : public ISettingsFileHost,
                               public IStatusSink,
                               public IProblemSink,
                               public ISettingsSource,
                               public IRecentEntries,
                               public ILinkedSettings {
 public:
  void scheduleSettingsSave(std::int64_t delayMs) override { retries.push_back(delayMs); }
  bool linkedWindow() const override { return linked; }
  void takeWindowPlacement() override { ++placementsTaken; }
  // Changes the settings at the moment the save asks for the widths. Finding 321 in the file
  // therefore proves that they were taken before the text was written.
  void takePanelWidths() override { settings_.explorer.width = 321; }
  void pushSettingsChanged() override { ++pushes; }
  // Reports success, so the recent list does not make a save fail in these tests.
  bool saveRecentList(bool) override {
    ++recentSaves;
    return true;
  }
  void rememberRecentFile(const std::u16string&) override {}
  RecentList& recentFolders() override { return folders; }
  void scheduleRecentListSave(std::int64_t) override {}
  void setStatus(const std::u16string& text, bool) override { statuses.push_back(text); }
  void setProblem(FrameProblem problem, bool) override { problems.push_back(problem.key); }
  void clearProblem(const std::u16string&) override {}
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  bool linked = false;
  std::vector<std::int64_t> retries;
  int placementsTaken = 0;
  int pushes = 0;
  int recentSaves = 0;
  RecentList folders{20};
  std::vector<std::u16string> statuses;
  std::vector<std::u16string> problems;

 private:
  Settings settings_;
};

class SettingsSaveComponentTest : public ::testing::Test {
 protected:
  // The paths are filled in before a test builds its component, which receives a pointer to
  // start_. Being fixture members, start_ and window_ outlive the component local to each test.
  SettingsSaveComponentTest() {
    std::filesystem::create_directories(folder_.path("data"));
    start_.paths.dataFolder = folder_.wide("data");
    start_.paths.settingsFile = settingsFilePath(start_.paths.dataFolder);
  }
  // Gives an empty string when no file was written, so a search in it fails with a readable
  // message.
  std::string savedText() const {
    std::ifstream in(utf16ToUtf8(start_.paths.settingsFile), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TempFolder folder_;
  WindowStartRequest start_;
  FakeSettingsFileWindow window_;
  test::FrameServicesStandIn standIn_;
};

TEST_F(SettingsSaveComponentTest, ASaveTakesTheWindowsStateAndTellsWhoFollowsIt) {
  SettingsSaveComponent save(standIn_.servicesOf(window_, &start_), window_, window_);
  // Hands over the linked-settings peer before the first save; each test here does this right
  // after construction.
  save.takePeers(test::offeredPeers<ILinkedSettings>(window_));
  ASSERT_TRUE(save.saveSettings(false));
  EXPECT_EQ(window_.placementsTaken, 1);
  EXPECT_EQ(window_.pushes, 1);
  EXPECT_EQ(window_.recentSaves, 1);
  // The panel width the window gave is what the file holds, and what the next save merges against.
  EXPECT_NE(savedText().find("explorer.width=321"), std::string::npos) << savedText();
  // After a successful save the component's baseline and its saver's base must be the same text.
  // If they drifted apart, the next merge would compare against the wrong state.
  EXPECT_EQ(save.settingsBaseline(), save.settingsSaver().base());
  EXPECT_FALSE(save.settingsBaseline().empty());
}

TEST_F(SettingsSaveComponentTest, ALinkedWindowLeavesThePlacementToTheMainWindow) {
  window_.linked = true;
  SettingsSaveComponent save(standIn_.servicesOf(window_, &start_), window_, window_);
  save.takePeers(test::offeredPeers<ILinkedSettings>(window_));
  // Gives the linked window a starting text equal to its current settings, so the save has a
  // baseline to merge against.
  save.setSettingsBaseline(writeSettingsText(window_.settings()));
  ASSERT_TRUE(save.saveSettings(false));
  // The placement is skipped for a linked window, yet the change is still announced once: only the
  // placement step depends on the link.
  EXPECT_EQ(window_.placementsTaken, 0);
  EXPECT_EQ(window_.pushes, 1);
}

TEST_F(SettingsSaveComponentTest, SafeModeWritesNothing) {
  // Set before the component is built, so the flag is already there when it receives the start
  // request.
  start_.global.safeMode = true;
  SettingsSaveComponent save(standIn_.servicesOf(window_, &start_), window_, window_);
  save.takePeers(test::offeredPeers<ILinkedSettings>(window_));
  EXPECT_FALSE(save.saveSettings(true));
  // Zero counts show that the refusal comes before any state is taken from the window or the
  // recent list is saved, not just before the file is written.
  EXPECT_EQ(window_.placementsTaken, 0);
  EXPECT_EQ(window_.recentSaves, 0);
  EXPECT_FALSE(std::filesystem::exists(utf16ToUtf8(start_.paths.settingsFile)));
}

}  // namespace
}  // namespace qv::app
