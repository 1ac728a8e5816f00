// The application log and the Output view with a stand-in window: when the log file is attached and
// what the Problems list hears when it is not, and the view's roads back to the window.

#include "app/output/OutputComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/output/COutputView.h"
#include "app/output/IOutputHost.h"
#include "app/problems/IProblemsList.h"
#include "core/log/AppLog.h"
#include "core/settings/Settings.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {
namespace {

// The files the log wrote in its folder: none until it is attached.
std::vector<std::filesystem::path> logFilesIn(const std::u16string& folder) {
  // With the error_code overload a folder that doesn't exist gives an empty range instead of an
  // exception, so callers can ask about a logs folder that was never made.
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder), error))
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  return files;
}

// One object plays the host and the peers the component talks to. Calls that matter to the tests
// are recorded in public members, the rest do nothing.
class FakeOutputWindow : public IOutputHost,
                         public ISettingsSource,
                         public IProblemSink,
                         public IProblemsList,
                         public IToolViews {
 public:
  CToolPanel* toolPanel() const override { return panel.get(); }
  // Makes no panel, so toolPanel() stays null until a test fills panel itself.
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view, bool) override {}
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void openFile(const std::u16string& path) override { opened.push_back(path); }
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  std::vector<std::u16string> problemKeys() const override { return {}; }
  void addProblemsView() override {}
  void updateLocalConfigProblems() override {}
  void updateFormatProblems() override {}
  bool revealPath(const std::u16string& path) override {
    revealed.push_back(path);
    return true;
  }
  void exportTable(TableExportRequest) override { ++exports; }
  // The returned function holds a pointer to this window, while the log it can be given to lives
  // as long as the process. That is why the fixture takes the notify callback off the log before
  // the window is destroyed.
  std::function<void()> appLogLinesPoster() override {
    return [this] { ++posts; };
  }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++saves; }
  // Appends every report, even when onlyIfAbsent is set, so repeated reports stay countable. The
  // two vectors grow together: the flag at an index belongs to the problem at the same index.
  void setProblem(FrameProblem problem, bool onlyIfAbsent) override {
    problems.push_back(problem);
    onlyIfAbsentFlags.push_back(onlyIfAbsent);
  }
  void clearProblem(const std::u16string& key) override { cleared.push_back(key); }

  std::unique_ptr<CToolPanel> panel;
  Settings settings_;
  std::vector<std::u16string> opened;
  std::vector<std::u16string> revealed;
  std::vector<FrameProblem> problems;
  std::vector<bool> onlyIfAbsentFlags;
  std::vector<std::u16string> cleared;
  int exports = 0;
  int posts = 0;
  int saves = 0;
};

class OutputComponentTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the folder and the window still exist
  // while the log lets go of them.
  void TearDown() override {
    // The process's log outlives the test: it must not keep writing to the test's folder or calling it.
    AppLog::instance().setFileSink(nullptr, LogLevel::Info);
    AppLog::instance().setNotify(nullptr);
  }

  test::TempFolder folder_;
  WindowStartRequest start_;
  // Refers into start_, so start_ has to be declared first. Tests change the paths here and the
  // component sees them through the &start_ it is given.
  DataPaths& paths_ = start_.paths;
  test::FrameServicesStandIn standIn_;
  FakeOutputWindow window_;
};

TEST_F(OutputComponentTest, ALogFileThatCannotBeStartedIsAProblemOnlyWhenNotQuiet) {
  struct Case {
    const char* name;
    bool writable;
    bool dataFolderIsAFile;
    std::u16string_view text;
  };
  const Case cases[] = {
      {"read-only data folder", false, false,
       u"The application log is not saved: the data folder is not writable"},
      {"logs folder cannot be made", true, true, u"The application log file could not be opened: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, since the records pile up and the checks below count from zero.
    FakeOutputWindow window;
    paths_.dataFolder = folder_.wide(c.name);
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // component starts. A plain file where the data folder should be makes it impossible to create
    // logs below it, even though writable is true.
    if (c.dataFolderIsAFile) std::ofstream(folder_.path(c.name)) << "not a folder";
    paths_.writable = c.writable;
    OutputComponent output(standIn_.servicesOf(window, &start_), window, window);

    // The argument is quiet. A quiet failure still returns false but lists nothing, and it must
    // not stop the later call from trying again and reporting.
    EXPECT_FALSE(output.startAppLogFile(true));
    EXPECT_TRUE(window.problems.empty());

    EXPECT_FALSE(output.startAppLogFile(false));
    ASSERT_EQ(window.problems.size(), 1u);
    const FrameProblem& problem = window.problems.front();
    EXPECT_EQ(problem.key, u"app-log");
    // Compares the start of the title only, as the second text ends in a colon and goes on with
    // details that depend on the system.
    EXPECT_EQ(problem.title.substr(0, c.text.size()), c.text);
    // The path names what failed: the data folder itself when it is not writable, otherwise the
    // logs folder in it. The target is the data folder in both cases.
    EXPECT_EQ(problem.path, c.writable ? paths_.dataFolder + u"/logs" : paths_.dataFolder);
    EXPECT_EQ(problem.target.kind, ProblemTargetKind::Reveal);
    EXPECT_EQ(problem.target.text, paths_.dataFolder);
    // A later report of the same failure leaves the entry the user may have seen as it is.
    EXPECT_TRUE(window.onlyIfAbsentFlags.front());
    EXPECT_TRUE(logFilesIn(paths_.dataFolder + u"/logs").empty());
  }
}

TEST_F(OutputComponentTest, TheLogFileIsAttachedOnceInTheLogsFolderAndWithdrawsTheProblem) {
  paths_.dataFolder = folder_.wide();
  OutputComponent output(standIn_.servicesOf(window_, &start_), window_, window_);
  const std::u16string logs = paths_.dataFolder + u"/logs";

  ASSERT_TRUE(output.startAppLogFile(true));
  const std::vector<std::filesystem::path> files = logFilesIn(logs);
  EXPECT_EQ(files.size(), 1u);
  // The key is withdrawn on success even though nothing was listed here, so an entry left by an
  // earlier failed start would go too.
  EXPECT_EQ(window_.cleared, std::vector<std::u16string>{u"app-log"});
  // False here doesn't mean failure: a file is already attached, and a second start must neither
  // create another nor report a problem, even when not quiet.
  EXPECT_FALSE(output.startAppLogFile(false));
  EXPECT_EQ(logFilesIn(logs), files);
  EXPECT_TRUE(window_.problems.empty());
}

TEST_F(OutputComponentTest, TheViewJoinsThePanelAndItsButtonsAndTheLogReachTheWindow) {
  OutputComponent output(standIn_.servicesOf(window_, &start_), window_, window_);
  PeerDirectory peers;
  peers.offer<IToolViews>(window_);
  output.takePeers(peers);
  output.addOutputView();  // without a panel there is nothing to add it to

  window_.panel = std::make_unique<CToolPanel>(nullptr);
  output.addOutputView();
  ASSERT_EQ(window_.panel->viewCount(), 1u);
  // The panel hands out its views by their general type; the cast proves that the one added is the
  // Output view and gives access to its callbacks.
  auto* view = dynamic_cast<COutputView*>(window_.panel->viewAt(0));
  ASSERT_NE(view, nullptr);

  // The callbacks are called directly, without clicking buttons. Each has to reach its own method
  // of the window: open, reveal, export and save.
  view->onOpenFile(u"/logs/a.log");
  EXPECT_EQ(window_.opened, std::vector<std::u16string>{u"/logs/a.log"});
  EXPECT_TRUE(view->revealFolder(u"/logs"));
  EXPECT_EQ(window_.revealed, std::vector<std::u16string>{u"/logs"});
  view->exportTable({});
  EXPECT_EQ(window_.exports, 1);
  view->onSettingsChanged();
  EXPECT_EQ(window_.saves, 1);
  EXPECT_EQ(view->logFolder(), paths_.dataFolder + u"/logs");
  // startAppLogFile was not called in this test, so there is a folder to show but no file yet.
  EXPECT_TRUE(view->logFilePath().empty());

  // A hidden view reads nothing; the window only hears that there are new entries.
  AppLog::instance().clearPending();
  appLog(LogCategory::Application, u"one entry");
  EXPECT_EQ(window_.posts, 1);
  // Stands for the window's answer to the post. There is nothing to compare; the call has to cope
  // with a view that was never shown.
  output.OnAppLogLines();
}

}  // namespace
}  // namespace qv::app
