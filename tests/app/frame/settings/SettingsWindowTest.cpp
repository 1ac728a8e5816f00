// The settings window through the real main window: Ctrl+, and Tools > Settings... open it, its search
// finds settings by name and by value text, a change is applied to the running window at once, saved to
// settings.ini on OK and read back at the next start, dropped on Cancel, and a refused value stays in
// its row with the reason while nothing is saved. Desktop entries chosen on its pages are written below
// an integration sandbox.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/datafolder/DataFolderChoice.h"
#include "app/datafolder/DataFolderMove.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/WindowRole.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/RotationHistory.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/framehost/reports/StatusStripState.h"
#include "app/jobsview/JobsComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/settings/CSettingsDlg.h"
#include "app/status/StatusComponent.h"
#include "cli/parse/ParsedCommandLine.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsFile.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/history/JobHistoryStore.h"
#include "jobs/joblist/JobSpec.h"
#include "os/integration/IntegrationPlaces.h"
#include "os/integration/ShellOpen.h"
#include "sources/file/SlowIo.h"
#include "support/base/CheckedProblem.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TopLevelWindow.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

std::string settingsWindowFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString settingsRowNote(const SettingsRow* row) {
  return row != nullptr && row->note != nullptr ? row->note->text() : QString();
}

void typeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// A step that picks `path` in the folder picker.
test::ModalAnswers::Step pick(const std::string& path) {
  return [path](QWidget& dialog) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();
  };
}

// A step that presses the button with this caption.
test::ModalAnswers::Step press(const QString& caption) {
  return [caption](QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == caption) return button->click();
    FAIL() << caption.toStdString();
  };
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    test::useTestDataFolder(start, folder);
    start.paths.executablePath = folder.wide("bin/varnek");
    start.paths.defaultDataFolder = folder.wide("data");
    start.paths.choiceFile = folder.wide("data/data-folder.txt");
    start.restoreSession = false;
    // A name of this process's own: two test runs on one machine share the temporary folder.
    ASSERT_TRUE(setIntegrationSandbox(utf8ToUtf16("settings-window-test-" + std::to_string(::getpid()))));
    sandbox = *integrationSandboxFolder();
    std::filesystem::remove_all(utf16ToUtf8(sandbox));
    makeFrame();
  }
  void TearDown() override {
    frame.reset();
    std::filesystem::remove_all(utf16ToUtf8(sandbox));
    clearIntegrationSandbox();
  }
  void makeFrame() {
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    // Shown and active, so that key presses reach it.
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  }
  // Presses Ctrl+, on the window and runs `use` on the settings window; the step closes it.
  bool withSettingsWindow(const std::function<void(CSettingsDlg&)>& use) {
    bool shown = false;
    test::ModalAnswers answers({[&](QWidget& widget) {
      auto* dialog = qobject_cast<CSettingsDlg*>(&widget);
      ASSERT_NE(dialog, nullptr);
      shown = true;
      use(*dialog);
      if (dialog->isVisible()) dialog->reject();
    }});
    QTest::keyClick(frame.get(), Qt::Key_Comma, Qt::ControlModifier);
    return shown;
  }
  std::string settingsFile() const { return settingsWindowFileText(folder.path("data/settings.ini")); }
  // The file once the first start's own deferred save (the alert rules moved into the store) is written,
  // so that a later comparison sees only what the user's steps did.
  std::string settingsAfterStart() const {
    EXPECT_TRUE(test::waitForQtCondition([&] { return !settingsFile().empty(); }));
    return settingsFile();
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::u16string sandbox;
};

TEST_F(SettingsWindowTest, TheMenuItemIsEnabledAndTheSearchFindsSettingsByNameAndByValueText) {
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kSettings));
  ASSERT_TRUE(withSettingsWindow([](CSettingsDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(dialog.pageList()->count(), 14);
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    // By its label, across pages, with one heading per page.
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("TAB width"));
    ASSERT_NE(dialog.rowOf(u"viewer.tabWidth"), nullptr);
    EXPECT_EQ(dialog.rows().front().headingText, QStringLiteral("Viewer"));
    EXPECT_FALSE(dialog.restoreButton()->isEnabled());
    // By the display text of one of its values.
    typeInto(dialog.searchBox(), QStringLiteral("follow the desktop"));
    EXPECT_NE(dialog.rowOf(u"appearance.theme"), nullptr);
    typeInto(dialog.searchBox(), QStringLiteral("no such setting anywhere"));
    ASSERT_EQ(dialog.rows().size(), 1u);
    EXPECT_EQ(dialog.rows().front().headingText, QStringLiteral("No setting matches the search."));
    // Blanks leave search mode and bring back the page that was shown.
    typeInto(dialog.searchBox(), QStringLiteral("   "));
    EXPECT_EQ(dialog.pageList()->currentRow(), 0);
    EXPECT_NE(dialog.rowOf(u"general.singleInstance"), nullptr);
  }));
}

// A page longer than the view: each control Tab reaches is scrolled wholly into view.
TEST_F(SettingsWindowTest, TabScrollsEachControlOfALongPageIntoView) {
  ASSERT_TRUE(withSettingsWindow([](CSettingsDlg& dialog) {
    dialog.resize(700, 420);
    dialog.pageList()->setCurrentRow(8);
    QApplication::processEvents();
    auto* view = dialog.findChild<QScrollArea*>(QStringLiteral("Varnek.SettingsPage"));
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->widget()->height(), view->viewport()->height());
    dialog.pageList()->setFocus();
    int reachedBelow = 0;
    for (int press = 0; press < 60; ++press) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      QTest::keyClick(focused, Qt::Key_Tab);
      focused = QApplication::focusWidget();
      if (focused == nullptr || !view->widget()->isAncestorOf(focused)) continue;
      QApplication::processEvents();
      const QRect shown(focused->mapTo(view->viewport(), QPoint(0, 0)), focused->size());
      EXPECT_TRUE(view->viewport()->rect().contains(shown))
          << press << " " << focused->metaObject()->className();
      reachedBelow += view->verticalScrollBar()->value() > 0;
    }
    EXPECT_GT(reachedBelow, 0);
  }));
}

TEST_F(SettingsWindowTest, ChangesApplyAtOnceAreSavedOnOkAndReadBackAtTheNextStart) {
  const float size = frame->settings().appearance.fontSize;
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    auto* theme = qobject_cast<QComboBox*>(dialog.rowOf(u"appearance.theme")->control);
    ASSERT_NE(theme, nullptr);
    theme->setCurrentIndex(2);  // Dark
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    EXPECT_EQ(frame->settings().appearance.theme, 0) << "nothing applies before Apply";
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_EQ(frame->settings().appearance.theme, 2);
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Saved."));
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    typeInto(qobject_cast<QLineEdit*>(dialog.rowOf(u"appearance.fontSize")->control), QStringLiteral("14"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
  }));
  EXPECT_EQ(frame->settings().appearance.fontSize, 14.0f);
  EXPECT_NE(size, 14.0f);
  const Settings saved = readSettings(settingsFile(), nullptr);
  EXPECT_EQ(saved.appearance.theme, 2);
  EXPECT_EQ(saved.appearance.fontSize, 14.0f);
  // The page shown last follows with the deferred save.
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return readSettings(settingsFile(), nullptr).window.settingsPage == u"general"; }));

  // The next start reads them back, and the window opens at the page shown last.
  frame.reset();
  std::vector<std::u16string> problems;
  start.settings = loadStartupSettings(start.paths, cli::ParsedCommandLine{}, problems);
  makeFrame();
  EXPECT_EQ(frame->settings().appearance.theme, 2);
  EXPECT_EQ(frame->settings().appearance.fontSize, 14.0f);
}

TEST_F(SettingsWindowTest, CancelKeepsTheWindowAndTheFileAsTheyWere) {
  const std::string before = settingsAfterStart();
  ASSERT_TRUE(withSettingsWindow([](CSettingsDlg& dialog) {
    auto* theme = qobject_cast<QComboBox*>(dialog.rowOf(u"appearance.theme")->control);
    theme->setCurrentIndex(1);
    auto* restore = qobject_cast<QCheckBox*>(dialog.rowOf(u"general.restoreWindow")->control);
    restore->click();
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
  }));
  EXPECT_EQ(frame->settings().appearance.theme, 0);
  EXPECT_EQ(settingsFile(), before);
}

TEST_F(SettingsWindowTest, ARefusedValueStaysInItsRowWithTheReasonAndNothingIsSaved) {
  const std::string before = settingsAfterStart();
  const std::uint32_t tabWidth = frame->settings().viewer.tabWidth;
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(2);  // Viewer
    const SettingsRow* row = dialog.rowOf(u"viewer.tabWidth");
    ASSERT_NE(row, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(row->control);
    typeInto(edit, QStringLiteral("abc"));
    EXPECT_TRUE(settingsRowNote(row).startsWith(QStringLiteral("Not accepted: ")))
        << settingsRowNote(row).toStdString();
    EXPECT_TRUE(settingsRowNote(row).endsWith(QStringLiteral(".")));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Correct the value first: Tab width."));
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    typeInto(edit, QString());
    EXPECT_TRUE(settingsRowNote(row).startsWith(QStringLiteral("Empty: ")))
        << settingsRowNote(row).toStdString();
    typeInto(edit, QStringLiteral("8"));
    EXPECT_FALSE(settingsRowNote(row).startsWith(QStringLiteral("Empty")))
        << settingsRowNote(row).toStdString();
    // A next-start setting says so under its row.
    dialog.pageList()->setCurrentRow(3);
    EXPECT_TRUE(settingsRowNote(dialog.rowOf(u"rotation.retainedFiles"))
                    .endsWith(QStringLiteral("Applies when Varnek starts again.")));
    dialog.reject();
  }));
  EXPECT_EQ(frame->settings().viewer.tabWidth, tabWidth);
  EXPECT_EQ(settingsFile(), before);
}

// A row this window may not change now is locked with the reason under it, and a click on it changes
// nothing.
TEST_F(SettingsWindowTest, ALockedRowSaysWhyAndItsValueStays) {
  struct Case {
    const char* name;
    bool safeMode;
    bool portable;
    int page;
    std::u16string_view key;
    int host;
    const char16_t* reason;
  };
  const Case cases[] = {
      {"a separate instance", false, false, 0, u"general.restoreWorkspace", 0,
       u"The main Varnek window's setting (this is a separate instance)."},
      {"a separate instance", false, false, 8, u"mcp.allowWindow", 0,
       u"The main Varnek window answers AI clients."},
      {"safe mode", true, false, 5, {}, 13, u"Not in safe mode."},
      {"a portable copy",
       false,
       true,
       10,
       {},
       34,
       u"A portable copy keeps its data beside the Varnek executable (Varnek.portable)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.reset();
    start.global.safeMode = c.safeMode;
    start.paths.portable = c.portable;
    makeFrame();
    const Settings before = frame->settings();
    ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
      dialog.pageList()->setCurrentRow(c.page);
      const SettingsRow* row = dialog.rowOf(c.key, c.host);
      ASSERT_NE(row, nullptr);
      EXPECT_FALSE(row->control->isEnabled());
      EXPECT_EQ(ui::fromQString(settingsRowNote(row)), c.reason);
      QTest::mouseClick(row->control, Qt::LeftButton);
      QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    }));
    // The window's own place and size are kept on OK as always; nothing else changed.
    Settings after = frame->settings();
    after.window = before.window;
    EXPECT_TRUE(after == before);
  }
}

TEST_F(SettingsWindowTest, DesktopEntriesChosenOnTheIntegrationPageAreWrittenBelowTheSandboxAndRemoved) {
  const std::u16string entry = sandbox + u"/data/applications/varnek.desktop";
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(9);
    EXPECT_TRUE(dialog.rowOf({}, 5)->label->text().startsWith(QStringLiteral("Now: Open with Varnek off")));
    EXPECT_TRUE(dialog.rowOf({}, 5)->label->text().contains(QStringLiteral("sandboxed test run")));
    qobject_cast<QCheckBox*>(dialog.rowOf({}, 6)->control)->click();
    qobject_cast<QCheckBox*>(dialog.rowOf({}, 8)->control)->click();
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(utf16ToUtf8(entry)));
    EXPECT_TRUE(dialog.rowOf({}, 5)->label->text().startsWith(QStringLiteral("Now: Open with Varnek on")));
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    // Remove All... asks first.
    test::ModalAnswers confirm({[](QWidget& question) {
      for (QPushButton* button : question.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Remove All")) return button->click();
      FAIL() << "no Remove All button";
    }});
    qobject_cast<QPushButton*>(dialog.rowOf({}, 12)->control)->click();
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Removed Varnek's desktop integration."));
    EXPECT_FALSE(std::filesystem::exists(utf16ToUtf8(entry)));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(dialog.rowOf({}, 6)->control)->isChecked());
  }));
}

// "Offer Varnek's tasks on its menu entry" gives or takes the entry's Actions= when it is applied; a
// portable copy leaves them alone unless "Also for a portable copy" is on.
TEST_F(SettingsWindowTest, TheMenuEntrysTasksFollowTheirSettingAndAPortableCopyLeavesThemAlone) {
  const std::string entry = utf16ToUtf8(sandbox + u"/data/applications/varnek.desktop");
  const auto offersTasks = [&] {
    return settingsWindowFileText(entry).find("\nActions=open-file;open-folder;settings;\n") !=
           std::string::npos;
  };
  const auto click = [](CSettingsDlg& dialog, std::u16string_view key) {
    qobject_cast<QCheckBox*>(dialog.rowOf(key)->control)->click();
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
  };
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(9);
    qobject_cast<QCheckBox*>(dialog.rowOf({}, 8)->control)->click();
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_TRUE(offersTasks());
    click(dialog, u"shell.jumpList");
    EXPECT_FALSE(offersTasks());
    EXPECT_NE(settingsWindowFileText(entry).find("\nExec="), std::string::npos);
    click(dialog, u"shell.jumpList");
    EXPECT_TRUE(offersTasks());
  }));

  frame.reset();
  start.paths.portable = true;
  makeFrame();
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(9);
    click(dialog, u"shell.jumpList");
    EXPECT_FALSE(frame->settings().shell.jumpList);
    EXPECT_TRUE(offersTasks());
    click(dialog, u"shell.portableIntegration");
    EXPECT_FALSE(offersTasks());
  }));
}

TEST_F(SettingsWindowTest, ADataFolderThatCannotHoldTheDataIsRefusedWithItsReason) {
  const std::u16string current = folder.wide("data");
  std::filesystem::create_directories(folder.path("share"));
  setSlowIoSimulation(folder.wide("share"), 1);  // the folder reads as a network mount
  const std::pair<std::u16string, std::u16string> refused[] = {
      {u"/proc", u"Varnek cannot write in this folder."},
      {folder.wide("share/varnek"),
       u"Network shares cannot hold Varnek's data - choose a folder on a local disk."},
      {current + u"/inner",
       u"This folder is inside the data folder Varnek uses now - choose one outside it."},
      {folder.wide(""), u"This folder holds the data folder Varnek uses now - choose one beside it."},
      {u"relative/folder", u"Choose a folder on a local disk (a full path such as /data/varnek)."},
  };
  for (const auto& [path, reason] : refused)
    EXPECT_EQ(test::problemOf(checkDataFolderChoice(path, current)), reason) << utf16ToUtf8(path);
  setSlowIoSimulation(u"", 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/inner")));
  EXPECT_TRUE(checkDataFolderChoice(folder.wide("new/place"), current));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("new/place"))) << "made with its parents";
}

TEST_F(SettingsWindowTest, TheStoragePageChangesTheDataFolderOfTheNextStartAndBack) {
  QString refusal;
  const std::string chosen = folder.path("elsewhere/varnek-data");
  // The picker takes folders that are there.
  std::filesystem::create_directories(chosen);
  std::filesystem::create_directories(folder.path("data/inner"));
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(10);
    EXPECT_FALSE(dialog.rowOf({}, 35)->control->isEnabled());
    EXPECT_EQ(settingsRowNote(dialog.rowOf({}, 35)), QStringLiteral("Varnek uses the default data folder."));
    auto* change = qobject_cast<QPushButton*>(dialog.rowOf({}, 34)->control);
    {
      test::ModalAnswers answers({pick(folder.path("data/inner")), [&](QWidget& message) {
                                    for (QLabel* label : message.findChildren<QLabel*>())
                                      refusal += label->text() + u'|';
                                    press(QStringLiteral("OK"))(message);
                                  }});
      change->click();
      EXPECT_EQ(answers.unanswered(), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path("data/data-folder.txt")));
    {
      test::ModalAnswers answers({pick(chosen), press(QStringLiteral("&Use This Folder"))});
      change->click();
      EXPECT_EQ(answers.unanswered(), 0u);
    }
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("From the next start Varnek keeps its data in %1.")
                                               .arg(QString::fromStdString(chosen)));
    EXPECT_TRUE(dialog.rowOf({}, 33)->label->text().endsWith(
        QStringLiteral("From the next start: %1.").arg(QString::fromStdString(chosen))));
    EXPECT_TRUE(dialog.rowOf({}, 35)->control->isEnabled());
    qobject_cast<QPushButton*>(dialog.rowOf({}, 35)->control)->click();
    EXPECT_TRUE(dialog.statusLine()->text().endsWith(
        QStringLiteral(" (the data in the chosen folder stays there).")));
  }));
  EXPECT_TRUE(refusal.contains(QStringLiteral("This folder cannot hold Varnek's data")));
  EXPECT_TRUE(refusal.contains(QStringLiteral("inside the data folder Varnek uses now")))
      << refusal.toStdString();
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/data-folder.txt")));
}

TEST_F(SettingsWindowTest, CleanNowRemovesAnInterruptedSaveOfAnEndedProcessAndSaysSo) {
  test::PrivateRuntime runtime;
  runtime.enter(folder.path("run"));
  // The save was made by a process still running when the window started, so the start-up clean-up
  // keeps it; a save of an ended process beside it tells when that clean-up has been through.
  const pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    ::pause();
    ::_exit(0);
  }
  struct EndSaver {
    pid_t pid;
    void end() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = 0;
    }
    ~EndSaver() { end(); }
  } endSaver{saver};
  frame.reset();
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  const std::string leftover = folder.path("data/settings.ini." + std::to_string(saver) + "-1.tmp");
  const std::string ended = folder.path("data/settings.ini.399999-1.tmp");
  for (const std::string& path : {leftover, ended}) {
    std::ofstream(path) << "half a save";
    std::filesystem::last_write_time(path, old);
  }
  const std::uint64_t logged = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  makeFrame();
  // The start-up clean-up has been through every file once it says what it removed.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (const LogEntry& entry :
         AppLog::instance().entriesSince(logged, std::nullopt, LogLevel::Debug).entries)
      if (entry.text.starts_with(u"Removed ") && entry.text.find(u" temporary item") != std::u16string::npos)
        return true;
    return false;
  }));
  ASSERT_FALSE(std::filesystem::exists(ended));
  ASSERT_TRUE(std::filesystem::exists(leftover));
  endSaver.end();

  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(11);
    QWidget* clean = dialog.rowOf({}, 56)->control;
    ASSERT_TRUE(clean->isEnabled());
    qobject_cast<QPushButton*>(clean)->click();
    EXPECT_EQ(dialog.statusLine()->text(),
              QStringLiteral("Clean Now runs in the background; the status bar says what it removed."));
  }));
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Clean Now: removed 1");
  })) << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_FALSE(std::filesystem::exists(leftover));
  runtime.leave();
}

TEST_F(SettingsWindowTest, F1AndHelpOpenTheHelpPageOfThePageShown) {
  std::filesystem::create_directories(folder.path("bin/help"));
  for (const char* topic : {"ai-access", "windows-integration", "settings"})
    folder.write(std::string("bin/help/") + topic + ".html", "<html></html>");
  frame.reset();
  start.paths.executableFolder = folder.wide("bin");
  makeFrame();
  std::vector<std::u16string> opened;
  const ShellOpener previous = setShellOpener([&](std::u16string_view target) {
    opened.emplace_back(target);
    return Checked<void>();
  });
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(8);  // AI Access
    dialog.pageList()->setFocus();
    QTest::keyClick(dialog.pageList(), Qt::Key_F1);
    dialog.pageList()->setCurrentRow(9);  // Desktop Integration, from the search box and the button
    dialog.searchBox()->setFocus();
    QTest::keyClick(dialog.searchBox(), Qt::Key_F1);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("&Help")) button->click();
    // Rows of several pages: the Help page of the settings window.
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("theme"));
    QTest::keyClick(dialog.searchBox(), Qt::Key_F1);
  }));
  setShellOpener(previous);
  ASSERT_EQ(opened.size(), 4u);
  const std::u16string_view pages[] = {u"/ai-access.html", u"/windows-integration.html",
                                       u"/windows-integration.html", u"/settings.html"};
  for (std::size_t i = 0; i < opened.size(); ++i)
    EXPECT_TRUE(opened[i].ends_with(pages[i])) << i << " " << utf16ToUtf8(opened[i]);
}

TEST_F(SettingsWindowTest, RestoreDefaultsResetsThePageShownOnlyAfterTheQuestionAndOnlyOnApply) {
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(2);  // Viewer
    typeInto(qobject_cast<QLineEdit*>(dialog.rowOf(u"viewer.tabWidth")->control), QStringLiteral("3"));
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    ASSERT_EQ(frame->settings().viewer.tabWidth, 3u);
    dialog.pageList()->setCurrentRow(0);
    qobject_cast<QComboBox*>(dialog.rowOf(u"appearance.theme")->control)->setCurrentIndex(2);
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    dialog.pageList()->setCurrentRow(2);
    const auto answer = [](int button) {
      return [button](QWidget& question) {
        auto* message = qobject_cast<ui::CMessageDlg*>(&question);
        ASSERT_NE(message, nullptr);
        message->button(button)->click();
      };
    };
    {
      test::ModalAnswers declined({answer(ui::kIdCancel)});
      QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
      EXPECT_EQ(declined.unanswered(), 0u);
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.rowOf(u"viewer.tabWidth")->control)->text(),
              QStringLiteral("3"));
    {
      test::ModalAnswers accepted({answer(1001)});
      QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
      EXPECT_EQ(accepted.unanswered(), 0u);
    }
    EXPECT_TRUE(
        dialog.statusLine()->text().endsWith(QStringLiteral("restored - choose OK or Apply to keep it.")))
        << dialog.statusLine()->text().toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.rowOf(u"viewer.tabWidth")->control)->text(),
              QStringLiteral("4"));
    EXPECT_EQ(frame->settings().viewer.tabWidth, 3u) << "nothing applies before Apply";
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  }));
  EXPECT_EQ(frame->settings().viewer.tabWidth, Settings{}.viewer.tabWidth);
  EXPECT_EQ(frame->settings().appearance.theme, 2) << "another page keeps its values";
  EXPECT_EQ(readSettings(settingsFile(), nullptr).viewer.tabWidth, Settings{}.viewer.tabWidth);
}

TEST_F(SettingsWindowTest, TheFormatsPageOpensTheFormatStudioAndTheFavoriteFormats) {
  frame.reset();
  start.settings.favoriteFormats = {u"builtin:csv", u"builtin:json"};
  makeFrame();
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(5);  // Formats
    auto* favorites = qobject_cast<QPushButton*>(dialog.rowOf({}, 14)->control);
    ASSERT_TRUE(favorites->isEnabled());
    {
      test::ModalAnswers answers({[](QWidget& list) {
        for (QPushButton* button : list.findChildren<QPushButton*>())
          if (button->text() == QStringLiteral("Re&move")) button->click();
        static_cast<QDialog&>(list).accept();
      }});
      favorites->click();
      EXPECT_EQ(answers.unanswered(), 0u);
    }
    EXPECT_EQ(frame->settings().favoriteFormats, std::vector<std::u16string>{u"builtin:json"});
    // A later Apply of another change keeps the list the favourites window left.
    dialog.pageList()->setCurrentRow(2);
    typeInto(qobject_cast<QLineEdit*>(dialog.rowOf(u"viewer.tabWidth")->control), QStringLiteral("6"));
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_EQ(frame->settings().favoriteFormats, std::vector<std::u16string>{u"builtin:json"});

    dialog.pageList()->setCurrentRow(5);
    auto* studio = qobject_cast<QPushButton*>(dialog.rowOf({}, 13)->control);
    ASSERT_TRUE(studio->isEnabled()) << settingsRowNote(dialog.rowOf({}, 13)).toStdString();
    test::ModalAnswers answers({[](QWidget& question) {
      auto* message = qobject_cast<ui::CMessageDlg*>(&question);
      ASSERT_NE(message, nullptr) << "the template question";
      message->button(1001)->click();
    }});
    studio->click();
    // The studio opens beside the settings window, which stays open.
    EXPECT_TRUE(test::waitForQtCondition([&] {
      return test::topLevelWindowOf<CFormatStudio>() != nullptr &&
             test::topLevelWindowOf<CFormatStudio>()->windowOpen();
    }));
    EXPECT_TRUE(dialog.isVisible());
  }));
  EXPECT_EQ(readSettings(settingsFile(), nullptr).favoriteFormats,
            std::vector<std::u16string>{u"builtin:json"});
  test::topLevelWindowOf<CFormatStudio>()->close();
}

TEST_F(SettingsWindowTest, ApplyAfterClearingTheSearchHistoryKeepsItCleared) {
  frame.reset();
  start.settings.search.history = {u"timeout"};
  start.settings.search.globalHistory = {u"refused"};
  makeFrame();
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(11);  // Privacy & Cleanup
    test::ModalAnswers answers(
        {[](QWidget& question) { qobject_cast<ui::CMessageDlg*>(&question)->button(1001)->click(); }});
    qobject_cast<QPushButton*>(dialog.rowOf({}, 55)->control)->click();
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Search history cleared."));
    dialog.pageList()->setCurrentRow(0);
    qobject_cast<QComboBox*>(dialog.rowOf(u"appearance.theme")->control)->setCurrentIndex(1);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  }));
  EXPECT_EQ(frame->settings().appearance.theme, 1);
  EXPECT_TRUE(frame->settings().search.history.empty());
  EXPECT_TRUE(frame->settings().search.globalHistory.empty());
}

TEST_F(SettingsWindowTest, AppliedSettingsTakeEffectInTheRunningWindow) {
  // The engine services (the file monitor, the job history) start after the window shows.
  QCoreApplication::sendPostedEvents(frame.get(), frameEventType(FrameMessage::StartupContinue));
  folder.write("app.log.1", "older\n");
  folder.write("app.log.2", "oldest\n");
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("app.log", "first line\n")));
  frame->openFiles(open);
  const auto checkInterval = [&] {
    const DocumentSession* active = frame->activeDocument();
    return active == nullptr
               ? std::uint64_t{0}
               : frame->components().status_->monitorStateOf(*active).checkIntervalMs.value_or(0);
  };
  const auto previousFiles = [&] {
    const DocumentSession* active = frame->activeDocument();
    const RotationResult* history =
        active != nullptr ? test::rotationHistoryOf(*frame, active->id()) : nullptr;
    return history != nullptr ? history->previousPaths.size() : std::size_t{0};
  };
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return checkInterval() == std::uint64_t{frame->settings().monitoring.pollInterval};
  })) << checkInterval();
  ASSERT_TRUE(test::waitForQtCondition([&] { return previousFiles() == 2; }));
  ASSERT_NE(frame->components().jobs_->jobHistory(), nullptr);
  JobSpec search;
  search.type = JobType::Search;
  search.description = u"error AND alice";
  frame->jobList().add(std::move(search), preciseNow());
  const std::string jobs = utf16ToUtf8(frame->components().jobs_->jobHistory()->path());
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return settingsWindowFileText(jobs).find("alice") != std::string::npos; }));

  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(3);  // Monitoring
    typeInto(qobject_cast<QLineEdit*>(dialog.rowOf(u"monitoring.pollInterval")->control),
             QStringLiteral("730"));
    typeInto(qobject_cast<QLineEdit*>(dialog.rowOf(u"rotation.seriesHistory")->control), QStringLiteral("1"));
    dialog.pageList()->setCurrentRow(11);  // Privacy & Cleanup
    qobject_cast<QCheckBox*>(dialog.rowOf(u"privacy.searchHistory")->control)->click();
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    // All of it before the window closes: the monitor checks at the new pace, the tab lists one
    // previous file, and the job history forgets the search text it kept.
    EXPECT_TRUE(test::waitForQtCondition([&] { return checkInterval() == 730u; })) << checkInterval();
    EXPECT_TRUE(test::waitForQtCondition([&] { return previousFiles() == 1; })) << previousFiles();
    EXPECT_TRUE(test::waitForQtCondition(
        [&] { return settingsWindowFileText(jobs).find("alice") == std::string::npos; }));
  }));
}

TEST_F(SettingsWindowTest, MoveDataAndRestartCopiesTheDataAfterTheWindowClosedAndStartsVarnekAgain) {
  // The exit tidies the run folder of the instance: a folder of this test's own.
  test::PrivateRuntime runtime;
  runtime.enter(folder.path("run"));
  std::filesystem::create_directories(folder.path("bin"));
  std::filesystem::create_directories(folder.path("data/formats"));
  folder.write("data/formats/web.json", "{\"id\":\"web\"}");
  folder.write("data/alerts.jsonl", "{\"alert\":1}\n");
  // The executable started again says so, with its arguments.
  const std::string started = folder.path("started.txt");
  folder.write("bin/varnek", "#!/bin/sh\necho started \"$@\" > '" + started + "'\n");
  std::filesystem::permissions(folder.path("bin/varnek"), std::filesystem::perms::owner_all);
  const std::string taken = folder.path("taken");
  std::filesystem::create_directories(taken + "/formats");
  const std::string chosen = folder.path("new-home");
  std::filesystem::create_directories(chosen);
  QString refusal;
  bool closed = false;
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    // A change not applied yet goes along, as OK would keep it.
    qobject_cast<QComboBox*>(dialog.rowOf(u"appearance.theme")->control)->setCurrentIndex(2);
    dialog.pageList()->setCurrentRow(10);
    auto* change = qobject_cast<QPushButton*>(dialog.rowOf({}, 34)->control);
    {
      test::ModalAnswers answers(
          {pick(taken), press(QStringLiteral("&Move Data and Restart")), [&](QWidget& message) {
             for (QLabel* label : message.findChildren<QLabel*>()) refusal += label->text() + u'|';
             press(QStringLiteral("OK"))(message);
           }});
      change->click();
      EXPECT_EQ(answers.unanswered(), 0u);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->exiting());
    test::ModalAnswers answers({pick(chosen), press(QStringLiteral("&Move Data and Restart"))});
    change->click();
    EXPECT_EQ(answers.unanswered(), 0u);
    closed = !dialog.isVisible();
  }));
  EXPECT_TRUE(refusal.contains(QStringLiteral("already holds \"formats\""))) << refusal.toStdString();
  EXPECT_TRUE(closed) << "the settings window closes first";
  EXPECT_TRUE(test::waitForQtCondition([&] { return frame->exiting(); })) << "then Varnek";
  EXPECT_FALSE(std::filesystem::exists(chosen + "/alerts.jsonl")) << "nothing is copied before the exit";

  // What the run does once its window has gone.
  const std::optional<DataFolderMove> move = takeDataFolderMove();
  ASSERT_TRUE(move);
  frame.reset();
  const DataFolderMoveOutcome outcome = performDataFolderMove(*move);
  EXPECT_TRUE(outcome.moved) << utf16ToUtf8(outcome.text);
  for (const char* name : {"formats/web.json", "alerts.jsonl", "settings.ini"})
    EXPECT_EQ(settingsWindowFileText(chosen + "/" + name),
              settingsWindowFileText(folder.path("data/") + name))
        << name;
  EXPECT_EQ(readSettings(settingsWindowFileText(chosen + "/settings.ini"), nullptr).appearance.theme, 2)
      << "saved at exit, then copied";
  EXPECT_EQ(settingsWindowFileText(folder.path("data/data-folder.txt")), chosen + "\r\n");
  ASSERT_TRUE(startVarnekAgain(*move));
  EXPECT_TRUE(test::waitForQtCondition([&] { return !settingsWindowFileText(started).empty(); }));
  EXPECT_EQ(settingsWindowFileText(started), "started\n");
  runtime.leave();
}

}  // namespace
}  // namespace qv::app
