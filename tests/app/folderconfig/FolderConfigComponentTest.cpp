// Folder configuration with a fake window: the format pickers' choices, the report of a write, and the
// background check that has a document whose .varnek changed choose its format again.

#include "app/folderconfig/FolderConfigComponent.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/folderconfig/IFolderConfigHost.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/problems/IProblemsList.h"
#include "core/base/Error.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/ModalAnswers.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/OpenOptions.h"

namespace qv::app {
namespace {

// Checks FolderConfigComponent against one fake object that plays every role the component asks of
// its window. A test first sets what the component will find there (localConfig,
// workspaceOfWindow, executor, settings_), then calls the component, then reads what it reported
// in status, refreshed, formatChanged and the counters. The pointers start null, so by default
// there is no store, no workspace and no executor. One test uses real worker threads and waits on
// the checked promise before it goes on.
class FakeFolderConfigWindow : public IFolderConfigHost,
                               public IStatusSink,
                               public IActiveViewSource,
                               public ISettingsSource,
                               public ITaskExecutors,
                               public IStatusStrip,
                               public IDocumentFormats,
                               public IProblemsList {
 public:
  QWidget& window() override { return window_; }
  LocalConfigStore* localConfigStore() const override { return localConfig.get(); }
  // Without this store a "custom:" format id has nothing to be found in, which the favourites test
  // relies on.
  CustomFormatStore* customFormatStore() const override { return nullptr; }
  Workspace* workspace() const override { return workspaceOfWindow; }
  bool exiting() const override { return false; }
  void refreshViewsOfDocument(std::uint32_t documentId) override { refreshed.push_back(documentId); }
  void documentFormatChanged(std::uint32_t documentId) override { formatChanged.push_back(documentId); }
  void showFormatMenu(QPoint) override {}
  void describeRecordSource() override {}
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  std::vector<std::u16string> problemKeys() const override { return {}; }
  void updateLocalConfigProblems() override { ++problemUpdates; }
  void updateFormatProblems() override {}
  void addProblemsView() override {}
  bool revealPath(const std::u16string&) override { return true; }
  void updateStatusStrip() override { ++stripUpdates; }
  void requestStatusStripRefresh() override {}
  void openFiles(const IpcCommand& command) override { opened.push_back(command); }
  std::shared_ptr<std::atomic<bool>> windowAlive() const override { return alive; }
  // The returned function is called from the worker, so it fulfils the promise and touches nothing
  // else of the window. A promise takes one value, and a second set_value would throw, so a
  // fixture has room for one completed check.
  std::function<void()> localConfigCheckedPoster() override {
    return [this] { checked.set_value(); };
  }

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return nullptr; }
  // No test here sets document, so each command that asks for the active file finds none.
  DocumentSession* activeDocument() const override { return document; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  // Background and normal work share one pointer, so setting executor turns on both.
  TaskExecutor* backgroundExecutor() const override { return executor; }
  TaskExecutor* normalExecutor() const override { return executor; }

  QWidget window_;
  std::shared_ptr<LocalConfigStore> localConfig;
  Workspace* workspaceOfWindow = nullptr;
  DocumentSession* document = nullptr;
  TaskExecutor* executor = nullptr;
  // Shared ownership lets a queued task test the flag even after the window has gone, without a
  // pointer to the window itself.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  Settings settings_;
  std::vector<std::uint32_t> refreshed;
  std::vector<std::uint32_t> formatChanged;
  int problemUpdates = 0;
  int stripUpdates = 0;
  std::vector<IpcCommand> opened;
  std::promise<void> checked;
  std::u16string status;
  bool statusIsProblem = false;
};

class FolderConfigComponentTest : public ::testing::Test {
 protected:
  FakeFolderConfigWindow window;
  test::FrameServicesStandIn standIn;
  // Declared last because it is given references to the members above. Members are destroyed in
  // reverse order, so the component goes while the window and its services still exist.
  FolderConfigComponent config{standIn.servicesOf(window), window, window, window};
};

TEST_F(FolderConfigComponentTest, ThePickersListPlainTextFirstThenByNameWithTheFavouritesOnTop) {
  // The second favourite does not exist, so entry 1 of the result shows whether it left a gap.
  window.settings_.favoriteFormats = {u"builtin:jsonl", u"custom:not-installed"};
  const std::vector<FormatPickChoice> choices = config.formatChoices();
  // More than three entries are needed: the checks below index 0 and 1, and the order loop starts
  // by comparing entries 2 and 3.
  ASSERT_GT(choices.size(), 3u);
  EXPECT_TRUE(choices[0].favourite);
  EXPECT_EQ(choices[0].format.kind, formatIdFromText(u"builtin:jsonl")->kind);
  EXPECT_FALSE(choices[1].favourite) << "a favourite that is not installed adds nothing";
  EXPECT_EQ(choices[1].name, u"Plain Text");
  // Entry 0 is the favourite and entry 1 is Plain Text, both outside the alphabetical order.
  // Starting at 3 makes the first comparison 2 with 3, so the ordered run begins at 2.
  for (std::size_t i = 3; i < choices.size(); ++i)
    EXPECT_LE(choices[i - 1].name, choices[i].name) << toUtf8(choices[i].name);
  std::size_t listed = 0;
  // The comparison gives 0 or 1, so the sum counts the entries with the favourite's kind.
  for (const FormatPickChoice& choice : choices) listed += choice.format.kind == choices[0].format.kind;
  EXPECT_EQ(listed, 2u) << "the favourite stays at its usual place too";
}

TEST_F(FolderConfigComponentTest, AWriteIsReportedAsSavedOrWhyNot) {
  // The argument is the outcome of a write, not a request for one: a path reports success and an
  // error reports failure. The folder /logs therefore does not have to exist.
  config.saveLocalConfiguration(std::u16string(u"/logs/.varnek"), u"rule");
  EXPECT_EQ(window.status, u"Saved /logs/.varnek");
  EXPECT_FALSE(window.statusIsProblem);

  // Cleared so that the check for an empty status at the end sees just what the second call did.
  window.status.clear();
  // The report is modal and holds up saveLocalConfiguration until it is closed, so its answer is
  // set up before the call. The click on OK at the end is what lets the call return.
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* report = qobject_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Local Configuration"));
    // The heading is accepted in any label, so the test does not depend on how the dialog arranges
    // its text.
    bool headed = false;
    for (const QLabel* label : report->findChildren<QLabel*>())
      headed = headed || label->text().contains(QStringLiteral("The rule was not saved."));
    EXPECT_TRUE(headed);
    ASSERT_NE(report->button(ui::kIdOk), nullptr);
    report->button(ui::kIdOk)->click();
  }});
  config.saveLocalConfiguration(makeError(ErrorKind::IoError, "LocalConfigStore::write"), u"rule");
  // Nothing left over shows that the dialog did appear; otherwise the checks inside the answer
  // could be skipped without notice.
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(window.status.empty()) << "a refused write leaves the status as it was";
}

TEST_F(FolderConfigComponentTest, TheCommandsNeedAnActiveFileAndTheStore) {
  // The store is present and the active document is null, so the missing file alone has to stop
  // each of these commands.
  window.localConfig = makeLocalConfigStore();
  config.setFormatForFile();
  config.setFormatForFolder();
  config.addFolderRule();
  config.editLocalConfiguration({});
  EXPECT_EQ(config.applyStudioAssociation(FormatStudioCallbacks::Association::CurrentFile, u"jobs", nullptr),
            std::nullopt);
  EXPECT_TRUE(window.formatChanged.empty());
  EXPECT_TRUE(window.status.empty());
}

TEST_F(FolderConfigComponentTest, AChangedVarnekHasItsDocumentChooseItsFormatAgain) {
  test::TempFolder temp;
  temp.write(".varnek", R"({"root": true})");
  std::filesystem::create_directories(temp.path("a"));
  const std::string log = temp.write("a/app.log", "{\"level\":\"info\"}\nplain words\n");
  // Both executors are declared before the workspace that is given them, so they are destroyed
  // after it.
  TaskExecutor first(1, false);
  TaskExecutor second(1, true);
  Workspace workspace(window.settings_, first, second, Workspace::Callbacks{});
  window.localConfig = makeLocalConfigStore();
  // This has to come before openDocument, and it is the same store the window returns, so the
  // configuration looked up for the log is the one the component later checks.
  workspace.setFolderConfigurations(window.localConfig);
  const auto opened = workspace.openDocument(utf8ToUtf16(log), OpenOptions{});
  ASSERT_TRUE(opened);
  window.workspaceOfWindow = &workspace;

  // Without an executor no check starts.
  config.startLocalConfigCheck();
  window.executor = &second;
  // This file did not exist when the log was opened, so the check has to notice a path that was
  // absent as well as one that was edited. Its rule names app.log and gives it builtin:jsonl, the
  // format expected at the end.
  temp.write("a/.varnek", R"({"rules": [{"match": "app.log", "format": "builtin:jsonl"}]})");
  config.startLocalConfigCheck();
  // The minute is a ceiling for a slow machine; the wait ends as soon as the worker posts. It is
  // asserted because the next call uses the results of the finished check.
  ASSERT_EQ(window.checked.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  // The fake poster does no more than fulfil the promise, so the test makes this call itself, on
  // its own thread.
  config.OnLocalConfigChecked();
  EXPECT_EQ(window.refreshed, std::vector<std::uint32_t>{opened->documentId});
  EXPECT_EQ(window.problemUpdates, 1);
  EXPECT_EQ(window.stripUpdates, 1);
  EXPECT_EQ(workspace.findEntryById(opened->documentId)->formatIdText(), u"builtin:jsonl");
  // Ends the workspace's work while both executors are still there.
  workspace.shutdown();
}

}  // namespace
}  // namespace qv::app
