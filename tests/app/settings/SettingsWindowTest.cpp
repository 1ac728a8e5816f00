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
#include <QTest>

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/datafolder/DataFolderChoice.h"
#include "app/entry/WindowRole.h"
#include "app/frame/CMainFrame.h"
#include "app/settings/CSettingsDlg.h"
#include "cli/parse/ParsedCommandLine.h"
#include "core/settings/SettingsFile.h"
#include "core/text/Utf.h"
#include "os/integration/IntegrationPlaces.h"
#include "sources/file/SlowIo.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

// Reads the bytes unconverted. A file that cannot be opened gives an empty string, so a
// before-and-after comparison still works when settings.ini does not exist yet.
std::string settingsWindowFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing row and a row without a note label both read as an empty string, so a failed check
// reports text instead of dereferencing null.
QString settingsRowNote(const SettingsRow* row) {
  return row != nullptr && row->note != nullptr ? row->note->text() : QString();
}

// Goes through key events because QLineEdit::setText does not emit textEdited. With an empty text
// the selection is still deleted by Backspace and nothing is typed, which leaves the box blank.
void typeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// Each test gets its own data folder, integration sandbox and live main window. Tests act on the
// dialog inside withSettingsWindow and then check the frame's settings and the file on disk, so
// memory and disk are verified separately.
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
    // Copied while the sandbox is set, because the dereference needs one. TearDown and the tests
    // build paths from this copy. The folder is emptied next, since an earlier run may have had
    // the same process id.
    sandbox = *integrationSandboxFolder();
    std::filesystem::remove_all(utf16ToUtf8(sandbox));
    makeFrame();
  }
  // The window goes first, so it no longer exists when the folders it works with are deleted.
  void TearDown() override {
    frame.reset();
    std::filesystem::remove_all(utf16ToUtf8(sandbox));
    clearIntegrationSandbox();
  }
  // Builds the window from the current state of start. A test can reset the frame, change start
  // and call this again to play the next start of the program.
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
    // Turns true only inside the answer step, so a key press that opens no dialog makes the
    // function return false and the caller's ASSERT_TRUE fail. The answers are installed before
    // the key press because the dialog is handled while that call is still running.
    bool shown = false;
    test::ModalAnswers answers({[&](QWidget& widget) {
      auto* dialog = qobject_cast<CSettingsDlg*>(&widget);
      // A failed ASSERT leaves only this lambda. shown is still false then, so the test itself
      // fails at its own assertion too.
      ASSERT_NE(dialog, nullptr);
      shown = true;
      use(*dialog);
      // A step that ended early at a failed ASSERT leaves the dialog open. Rejecting it here lets
      // the key press return instead of waiting for an answer. Steps that already closed the
      // dialog with OK or Cancel skip this.
      if (dialog->isVisible()) dialog->reject();
    }});
    QTest::keyClick(frame.get(), Qt::Key_Comma, Qt::ControlModifier);
    return shown;
  }
  // Reads the disk again at each call, so two calls around an action show whether that action
  // wrote the file.
  std::string settingsFile() const { return settingsWindowFileText(folder.path("data/settings.ini")); }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::u16string sandbox;
};

TEST_F(SettingsWindowTest, TheMenuItemIsEnabledAndTheSearchFindsSettingsByNameAndByValueText) {
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kSettings));
  ASSERT_TRUE(withSettingsWindow([](CSettingsDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
    // Other tests select pages by row number (2, 3, 9, 10 and 11), so adding or moving a page
    // means changing those numbers as well as this count.
    EXPECT_EQ(dialog.pageList()->count(), 14);
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    // By its label, across pages, with one heading per page.
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("TAB width"));
    ASSERT_NE(dialog.rowOf(u"viewer.tabWidth"), nullptr);
    // Headings are entries of rows() too. The match from the Viewer page is preceded by a row that
    // carries the page name.
    EXPECT_EQ(dialog.rows().front().headingText, QStringLiteral("Viewer"));
    EXPECT_FALSE(dialog.restoreButton()->isEnabled());
    // By the display text of one of its values.
    typeInto(dialog.searchBox(), QStringLiteral("follow the desktop"));
    EXPECT_NE(dialog.rowOf(u"appearance.theme"), nullptr);
    typeInto(dialog.searchBox(), QStringLiteral("no such setting anywhere"));
    // The message for an empty result is itself a heading row, so the count is 1 and not 0. This
    // is an ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(dialog.rows().size(), 1u);
    EXPECT_EQ(dialog.rows().front().headingText, QStringLiteral("No setting matches the search."));
    // Blanks leave search mode and bring back the page that was shown.
    typeInto(dialog.searchBox(), QStringLiteral("   "));
    EXPECT_EQ(dialog.pageList()->currentRow(), 0);
    EXPECT_NE(dialog.rowOf(u"general.singleInstance"), nullptr);
  }));
}

TEST_F(SettingsWindowTest, ChangesApplyAtOnceAreSavedOnOkAndReadBackAtTheNextStart) {
  // Taken by value before the dialog opens. The later check that it differs from 14 proves that
  // the typed size was a real change.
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
    // The theme went through Apply and the font size goes through OK, so one run covers both ways
    // of saving. The file must hold both values afterwards.
    typeInto(qobject_cast<QLineEdit*>(dialog.rowOf(u"appearance.fontSize")->control), QStringLiteral("14"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
  }));
  EXPECT_EQ(frame->settings().appearance.fontSize, 14.0f);
  EXPECT_NE(size, 14.0f);
  // Parses the file afresh, which shows that the values reached the disk and not just the running
  // window's memory.
  const Settings saved = readSettings(settingsFile(), nullptr);
  EXPECT_EQ(saved.appearance.theme, 2);
  EXPECT_EQ(saved.appearance.fontSize, 14.0f);
  // The page shown last follows with the deferred save.
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return readSettings(settingsFile(), nullptr).window.settingsPage == u"general"; }));

  // The next start reads them back, and the window opens at the page shown last.
  frame.reset();
  std::vector<std::u16string> problems;
  // Loads the settings from the same paths with a default command line, so the values expected
  // below come from the saved file and not from arguments.
  start.settings = loadStartupSettings(start.paths, cli::ParsedCommandLine{}, problems);
  makeFrame();
  EXPECT_EQ(frame->settings().appearance.theme, 2);
  EXPECT_EQ(frame->settings().appearance.fontSize, 14.0f);
}

TEST_F(SettingsWindowTest, CancelKeepsTheWindowAndTheFileAsTheyWere) {
  const std::string before = settingsFile();
  ASSERT_TRUE(withSettingsWindow([](CSettingsDlg& dialog) {
    auto* theme = qobject_cast<QComboBox*>(dialog.rowOf(u"appearance.theme")->control);
    theme->setCurrentIndex(1);
    auto* restore = qobject_cast<QCheckBox*>(dialog.rowOf(u"general.restoreWindow")->control);
    // A click flips the box whatever its starting state, so this row holds a pending change
    // without the test knowing the default. Two changed rows are then open when Cancel is pressed.
    restore->click();
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
  }));
  EXPECT_EQ(frame->settings().appearance.theme, 0);
  EXPECT_EQ(settingsFile(), before);
}

TEST_F(SettingsWindowTest, ARefusedValueStaysInItsRowWithTheReasonAndNothingIsSaved) {
  const std::string before = settingsFile();
  const std::uint32_t tabWidth = frame->settings().viewer.tabWidth;
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(2);  // Viewer
    // The pointer is used for all the edits on this page. After the switch to another page the row
    // is looked up again rather than reused.
    const SettingsRow* row = dialog.rowOf(u"viewer.tabWidth");
    ASSERT_NE(row, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(row->control);
    typeInto(edit, QStringLiteral("abc"));
    EXPECT_TRUE(settingsRowNote(row).startsWith(QStringLiteral("Not accepted: ")))
        << settingsRowNote(row).toStdString();
    // The reason is shown as a complete sentence, so it has to end with a full stop.
    EXPECT_TRUE(settingsRowNote(row).endsWith(QStringLiteral(".")));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // OK with a refused value must keep the dialog open, name the row in the status line and leave
    // the typed text for the user to correct.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Correct the value first: Tab width."));
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    // An emptied box has its own wording, distinct from that of a value that cannot be parsed.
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
    // Closes the dialog after a valid 8 was typed but never applied, so the checks below also
    // cover dropping an accepted edit.
    dialog.reject();
  }));
  EXPECT_EQ(frame->settings().viewer.tabWidth, tabWidth);
  EXPECT_EQ(settingsFile(), before);
}

TEST_F(SettingsWindowTest, DesktopEntriesChosenOnTheIntegrationPageAreWrittenBelowTheSandboxAndRemoved) {
  const std::u16string entry = sandbox + u"/data/applications/varnek.desktop";
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    // The rows used on this page have no settings key. They are found with an empty key and a
    // number: 5 is the state line, 6 and 8 are check boxes and 12 is the remove button.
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
      // The caption is compared with its mnemonic ampersand. Returning after the click ends the
      // step, so FAIL is reached only when no button has that caption.
      for (QPushButton* button : question.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Remove All")) return button->click();
      FAIL() << "no Remove All button";
    }});
    qobject_cast<QPushButton*>(dialog.rowOf({}, 12)->control)->click();
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Removed Varnek's desktop integration."));
    EXPECT_FALSE(std::filesystem::exists(utf16ToUtf8(entry)));
    // Removal has to show on the page as well as on disk, so the check box is looked up again and
    // must be clear.
    EXPECT_FALSE(qobject_cast<QCheckBox*>(dialog.rowOf({}, 6)->control)->isChecked());
  }));
}

TEST_F(SettingsWindowTest, ADataFolderThatCannotHoldTheDataIsRefusedWithItsReason) {
  const std::u16string current = folder.wide("data");
  std::filesystem::create_directories(folder.path("share"));
  // Covers the share folder and what lies below it: share/varnek is refused as a network path
  // although it was never created.
  setSlowIoSimulation(folder.wide("share"), 1);  // the folder reads as a network mount
  // Each entry has one cause. With data in use, data/inner lies inside it, while the temporary
  // folder itself holds it, so both directions of nesting are tested.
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
    EXPECT_EQ(checkDataFolderChoice(path, current), std::optional<std::u16string>(reason))
        << utf16ToUtf8(path);
  // Ended by hand, since no object restores it. The accepted path below is then judged without the
  // simulation.
  setSlowIoSimulation(u"", 0);
  // A refused choice must not leave a new folder behind, whereas the accepted one below is
  // created.
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/inner")));
  EXPECT_EQ(checkDataFolderChoice(folder.wide("new/place"), current), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("new/place"))) << "made with its parents";
}

TEST_F(SettingsWindowTest, TheStoragePageChangesTheDataFolderOfTheNextStartAndBack) {
  // Returns a step that fills in the folder picker. The path is captured by value because the step
  // runs after this call has returned.
  const auto pick = [](const std::string& path) {
    return [path](QWidget& dialog) {
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromStdString(path));
      // QFileDialog declares accept() protected. Calling it through QDialog, where it is public
      // and virtual, still runs the picker's own version.
      static_cast<QDialog&>(dialog).accept();
    };
  };
  const auto pressButton = [](const QString& caption) {
    return [caption](QWidget& dialog) {
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == caption) return button->click();
      FAIL() << caption.toStdString();
    };
  };
  QString refusal;
  const std::string chosen = folder.path("elsewhere/varnek-data");
  // The picker takes folders that are there.
  std::filesystem::create_directories(chosen);
  std::filesystem::create_directories(folder.path("data/inner"));
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(10);
    // Row 35 goes back to the default folder. SetUp made the data folder the default, so there is
    // nothing to go back to yet.
    EXPECT_FALSE(dialog.rowOf({}, 35)->control->isEnabled());
    EXPECT_EQ(settingsRowNote(dialog.rowOf({}, 35)), QStringLiteral("Varnek uses the default data folder."));
    auto* change = qobject_cast<QPushButton*>(dialog.rowOf({}, 34)->control);
    {
      // Two dialogs come in this order: the picker, then the refusal message. Label texts are
      // joined with a bar, so the later checks need not know which label holds the reason. The
      // inner block ends these answers before the next set is installed.
      test::ModalAnswers answers({pick(folder.path("data/inner")), [&](QWidget& message) {
                                    for (QLabel* label : message.findChildren<QLabel*>())
                                      refusal += label->text() + u'|';
                                    pressButton(QStringLiteral("OK"))(message);
                                  }});
      change->click();
      // Zero left over proves that both dialogs appeared; a missing second one would otherwise go
      // unnoticed.
      EXPECT_EQ(answers.unanswered(), 0u);
    }
    // The file that records a chosen folder must not appear after a refusal.
    EXPECT_FALSE(std::filesystem::exists(folder.path("data/data-folder.txt")));
    {
      test::ModalAnswers answers({pick(chosen), pressButton(QStringLiteral("&Use This Folder"))});
      change->click();
      EXPECT_EQ(answers.unanswered(), 0u);
    }
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("From the next start Varnek keeps its data in %1.")
                                               .arg(QString::fromStdString(chosen)));
    EXPECT_TRUE(dialog.rowOf({}, 33)->label->text().endsWith(
        QStringLiteral("From the next start: %1.").arg(QString::fromStdString(chosen))));
    EXPECT_TRUE(dialog.rowOf({}, 35)->control->isEnabled());
    // Undoes the choice made just before. The choice file must be gone at the end, while the data
    // in the chosen folder stays.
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
  const std::string leftover = folder.path("data/settings.ini.399999-1.tmp");
  // The temporary stream closes at the end of this statement, so no later flush can overwrite the
  // time set below.
  std::ofstream(leftover) << "half a save";
  // Backdates the leftover by five minutes, so it does not look like a save that is still being
  // written.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  std::filesystem::last_write_time(leftover, old);
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(11);
    QWidget* clean = dialog.rowOf({}, 56)->control;
    ASSERT_TRUE(clean->isEnabled());
    qobject_cast<QPushButton*>(clean)->click();
    EXPECT_EQ(dialog.statusLine()->text(),
              QStringLiteral("Clean Now runs in the background; the status bar says what it removed."));
  }));
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return frame->statusText().starts_with(u"Clean Now: removed 1");
  })) << utf16ToUtf8(frame->statusText());
  // Checked after the status text has reported the result, because the removal runs in the
  // background and may not be done when the dialog closes.
  EXPECT_FALSE(std::filesystem::exists(leftover));
  runtime.leave();
}

}  // namespace
}  // namespace qv::app
