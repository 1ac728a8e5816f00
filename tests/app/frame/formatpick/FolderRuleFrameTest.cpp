// Add Local Format Rule and Edit Local Configuration in a running main window: the dialog answered as
// the user does, the folder's .varnek written, and a log of that folder then read as it says.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/formatpick/CLocalConfigDlg.h"
#include "app/formatpick/CLocalRuleDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// Drives a real main window over a temporary folder to check how a folder's .varnek is written,
// edited and refused. The fixture tests write logs, open one, trigger a menu action, and then
// compare the dialog's contents, the file on disk, the status text and the document's format.
// Triggering the action runs a modal dialog, so the ModalAnswers steps that press its buttons have
// to be set up before the trigger. The steps copy what they see into local strings, which are
// compared once the dialog has closed. The last test calls the pattern proposal directly, without
// a window.
constexpr char kPlainLines[] = "first line of text\nsecond line of text\n";

class FolderRuleFrameTest : public ::testing::Test {
 protected:
  // A failed ASSERT in here makes gtest skip the test body, so the tests can use the frame without
  // checking it.
  void SetUp() override {
    // The start request has to be complete before the frame is constructed from it: the data
    // folder is redirected into the temporary folder and session restore is turned off, so no
    // earlier tabs join the test.
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    frame->show();
    // A few rounds of the event loop let the events queued by show() be handled before a test
    // looks at the window.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Writes the log and hands it to the frame as an open-files request. The tests read
  // activeDocument() straight after this call, without running the event loop in between.
  void openLog(const std::string& name, const std::string& text) {
    // The name may contain subfolders, such as logs/sub/app.log, so the parents are created first.
    // Folders that already exist are left as they are.
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    frame->openFiles(open);
  }

  // A file that cannot be opened reads as an empty string, not as an error, so a caller that cares
  // about the difference checks for existence first.
  std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Presses the first button whose label equals the text exactly. It returns right after the
  // click, because the click may close the dialog.
  static void click(QWidget& dialog, const char* text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QString::fromUtf8(text)) return button->click();
    // This failure is not fatal: it names the label that was not found and the calling step goes
    // on.
    ADD_FAILURE() << text;
  }

  // Members are destroyed in reverse order, so the frame goes before the start request and the
  // temporary folder it was working in.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

// Gives -1 when no entry has exactly this text. Callers assert on that first, since setting index
// -1 would clear the selection.
int rowOf(const QComboBox& list, const char* text) {
  return list.findText(QString::fromUtf8(text));
}

TEST_F(FolderRuleFrameTest, AddLocalFormatRuleWritesTheRuleAndTheFolderIsReadWithIt) {
  std::filesystem::create_directories(folder.path("logs"));
  folder.write("logs/old.log", kPlainLines);
  // The file the pattern has to leave out: the folder holds three files and the dialog must count
  // two.
  folder.write("logs/notes.txt", kPlainLines);
  openLog("logs/app.2026.log", kPlainLines);
  ASSERT_EQ(frame->activeDocument()->formatReference().kind, kFormatText);
  // Three formats keep the causes apart: detection gave plain text, this choice gives CSV, and the
  // rule will name TSV.
  frame->dispatchCommand(static_cast<std::uint16_t>(40401 + kFormatCsv));  // a View As choice

  QAction* action = test::openedMenuItem(*frame->menuBar(), cmd::kAddLocalFormatRule);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  std::string proposed, reach, matches, slashed, fault;
  QStringList listed;
  // An ASSERT inside a step leaves just that step. The strings it had not yet filled stay empty,
  // and the comparisons after the trigger then fail too.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* rule = dynamic_cast<CLocalRuleDlg*>(&dialog);
    ASSERT_NE(rule, nullptr);
    proposed = rule->patternEdit()->text().toStdString();
    matches = rule->matchesLabel()->text().toStdString();
    for (int i = 0; i < rule->matches()->count(); ++i) listed << rule->matches()->item(i)->text();
    // The document's format is preselected.
    EXPECT_EQ(rule->formatList()->currentText(), QStringLiteral("CSV (comma)"));
    // Changing the text is enough to refresh the labels; OK is not needed. A pattern that climbs
    // out of the folder must produce an error text.
    rule->patternEdit()->setText(QStringLiteral("../*.log"));
    fault = rule->errorLabel()->text().toStdString();
    // With a separator in the pattern the label gives no count and says instead that subfolders
    // are reached; the backslash is accepted as a separator here.
    rule->patternEdit()->setText(QStringLiteral("sub\\*.log"));
    slashed = rule->matchesLabel()->text().toStdString();
    // A valid pattern has to be back in place before OK, because OK on a bad one keeps the dialog
    // open and the trigger would not return.
    rule->patternEdit()->setText(QStringLiteral("*.log"));
    const int tsv = rowOf(*rule->formatList(), "TSV (tab)");
    ASSERT_GE(tsv, 0);
    rule->formatList()->setCurrentIndex(tsv);
    click(dialog, "OK");
  }});
  action->trigger();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(proposed, "*.log");
  EXPECT_EQ(matches, "Files in this folder that match: 2");
  // The order counts as well: app.2026.log comes first although old.log was written before it.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("app.2026.log"), QStringLiteral("old.log")}));
  EXPECT_FALSE(fault.empty());
  EXPECT_EQ(slashed, "Files in this folder that match (the pattern also reaches into subfolders):");

  const std::string config = folder.path("logs/.varnek");
  ASSERT_TRUE(std::filesystem::exists(config));
  EXPECT_EQ(frame->components().status_->statusText(), u"Saved " + utf8ToUtf16(config));
  const std::string text = fileText(config);
  EXPECT_NE(text.find("\"*.log\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"builtin:tsv\""), std::string::npos) << text;
  // The View As choice stays; a second log of the folder is read with the rule at once.
  EXPECT_EQ(frame->activeDocument()->formatReference().kind, kFormatCsv);
  // The content is the same as that of app.2026.log, which was detected as plain text, so TSV can
  // come from nothing but the new rule.
  openLog("logs/second.log", kPlainLines);
  EXPECT_EQ(frame->activeDocument()->formatReference().kind, kFormatTsv);
  EXPECT_EQ(frame->activeDocument()->detected().source, FormatSource::FolderRule);
}

// The dialog lists at most 2000 of the folder's names: with 2000 it counts as cut and says so, with
// 1999 it does not.
TEST_F(FolderRuleFrameTest, TheRuleDialogSaysWhenItCheckedOnlyTheFirst2000Files) {
  std::filesystem::create_directories(folder.path("many"));
  // Runs from 1 to 1998, each pass creating an empty file; app.log below makes it 1999.
  for (int i = 1; i < 1999; ++i) std::ofstream(folder.path("many/f" + std::to_string(i) + ".log"));
  openLog("many/app.log", kPlainLines);  // 1999 files
  // Opens the dialog once and returns its match label. It leaves by Cancel so that no .varnek
  // joins the folder, and the two runs differ by last.log alone.
  const auto matchesShown = [&] {
    std::string shown;
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* rule = dynamic_cast<CLocalRuleDlg*>(&dialog);
      ASSERT_NE(rule, nullptr);
      rule->patternEdit()->setText(QStringLiteral("*.log"));
      shown = rule->matchesLabel()->text().toStdString();
      click(dialog, "Cancel");
    }});
    test::openedMenuItem(*frame->menuBar(), cmd::kAddLocalFormatRule)->trigger();
    EXPECT_EQ(answers.unanswered(), 0u);
    return shown;
  };
  // The count covers the matching names that were checked; the 200 is a separate limit on how many
  // are listed.
  EXPECT_EQ(matchesShown(), "Files in this folder that match: 1999 (first 200 shown)");
  std::ofstream(folder.path("many/last.log"));
  EXPECT_EQ(matchesShown(),
            "Files in this folder that match: 2000 (first 200 shown) - the first 2000 files checked");
}

TEST_F(FolderRuleFrameTest, ARuleDialogThatIsCancelledOrGivenABadPatternWritesNothing) {
  // A name without an extension, so the proposed pattern is a bare star.
  openLog("logs/README", kPlainLines);
  std::string proposed, fault;
  bool stayed = false;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* rule = dynamic_cast<CLocalRuleDlg*>(&dialog);
    ASSERT_NE(rule, nullptr);
    proposed = rule->patternEdit()->text().toStdString();
    rule->patternEdit()->setText(QStringLiteral("/var/log/*.log"));
    click(dialog, "OK");
    // Read directly after OK, since an accepted dialog would already be hidden. The Cancel that
    // follows is what lets the trigger return.
    stayed = dialog.isVisible();
    fault = rule->errorLabel()->text().toStdString();
    click(dialog, "Cancel");
  }});
  test::openedMenuItem(*frame->menuBar(), cmd::kAddLocalFormatRule)->trigger();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(proposed, "*");
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(fault.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.path("logs/.varnek")));
}

TEST_F(FolderRuleFrameTest, EditLocalConfigurationEditsTheWholeVarnekThatDecidedTheFormat) {
  // The document's format comes from the .varnek of the folder above: that file is the one edited.
  std::filesystem::create_directories(folder.path("logs/sub"));
  // app.log matches neither rule, so the default decides and the document opens as CSV. The
  // "future" key stands for a setting the program does not know and has to survive the save.
  folder.write("logs/.varnek",
               R"({"schemaVersion": 1, "defaults": {"format": "builtin:csv"}, "future": 7,
                   "rules": [{"match": "*.txt", "format": "builtin:tsv"},
                             {"match": "*.old", "format": "builtin:jsonl"}]})");
  openLog("logs/sub/app.log", kPlainLines);
  ASSERT_EQ(frame->activeDocument()->formatReference().kind, kFormatCsv);
  ASSERT_EQ(frame->activeDocument()->detected().source, FormatSource::Inherited);

  QAction* action = test::openedMenuItem(*frame->menuBar(), cmd::kEditLocalConfiguration);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  std::string shownDefault, note, addedFormat;
  QStringList shownRules;
  // The rule dialog that Add opens is a modal inside the configuration dialog's own: Add is pressed
  // once the step has returned, so that the next step answers the rule dialog; the last step sees the
  // configuration dialog again.
  test::ModalAnswers answers({[&](QWidget& dialog) {
                                auto* config = dynamic_cast<CLocalConfigDlg*>(&dialog);
                                ASSERT_NE(config, nullptr);
                                shownDefault = config->defaultList()->currentText().toStdString();
                                note = config->note()->text().toStdString();
                                for (int i = 0; i < config->rules()->topLevelItemCount(); ++i)
                                  shownRules << config->rules()->topLevelItem(i)->text(1);
                                const int tsv = rowOf(*config->defaultList(), "TSV (tab)");
                                ASSERT_GE(tsv, 0);
                                config->defaultList()->setCurrentIndex(tsv);
                                // Selects the second rule, *.old, so that Up moves it above *.txt;
                                // the order is checked in the saved text.
                                config->rules()->setCurrentItem(config->rules()->topLevelItem(1));
                                config->upButton()->click();
                                config->rootBox()->setChecked(true);
                                QTimer::singleShot(0, config->addButton(), &QPushButton::click);
                              },
                              [&](QWidget& dialog) {
                                auto* rule = dynamic_cast<CLocalRuleDlg*>(&dialog);
                                ASSERT_NE(rule, nullptr);
                                // This pattern does not match app.log either, so after the save
                                // the open document still goes by the default, now TSV.
                                rule->patternEdit()->setText(QStringLiteral("new-*.log"));
                                // Read before anything is chosen. Add starts from Plain Text even
                                // though the document is CSV, whereas the menu command preselects
                                // the document's format.
                                addedFormat = rule->formatList()->currentText().toStdString();
                                click(dialog, "OK");
                              },
                              [&](QWidget& dialog) {
                                auto* config = dynamic_cast<CLocalConfigDlg*>(&dialog);
                                ASSERT_NE(config, nullptr);
                                ASSERT_EQ(config->rules()->topLevelItemCount(), 3);
                                // The added rule goes to the end and becomes the current row.
                                EXPECT_EQ(config->rules()->currentItem(), config->rules()->topLevelItem(2));
                                click(dialog, "Save");
                              }});
  action->trigger();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(shownDefault, "CSV (comma)");
  EXPECT_EQ(note,
            "Settings this version does not know are kept when you save. A .varnek only describes formats; "
            "nothing in it is ever run.");
  EXPECT_EQ(shownRules, (QStringList{QStringLiteral("TSV (tab)"), QStringLiteral("JSON Lines / NDJSON")}));
  EXPECT_EQ(addedFormat, "Plain Text");

  const std::string config = folder.path("logs/.varnek");
  EXPECT_EQ(frame->components().status_->statusText(), u"Saved " + utf8ToUtf16(config));
  // The save must go back to the parent's file and not start a second .varnek beside the log.
  EXPECT_FALSE(std::filesystem::exists(folder.path("logs/sub/.varnek")));
  const std::string text = fileText(config);
  EXPECT_NE(text.find("\"builtin:tsv\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"future\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"root\": true"), std::string::npos) << text;
  // The moved rule now stands first, the added one last.
  EXPECT_LT(text.find("*.old"), text.find("*.txt")) << text;
  EXPECT_LT(text.find("*.txt"), text.find("new-*.log")) << text;
  // The open document follows the new default at once.
  EXPECT_EQ(frame->activeDocument()->formatReference().kind, kFormatTsv);
}

TEST_F(FolderRuleFrameTest, EditLocalConfigurationRefusesAVarnekItCannotReadAndOffersToOpenIt) {
  std::filesystem::create_directories(folder.path("logs"));
  folder.write("logs/.varnek", "{ not json");
  openLog("logs/app.log", kPlainLines);
  std::string detail;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* message = dynamic_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(message, nullptr) << dialog.metaObject()->className() << " "
                                << dialog.windowTitle().toStdString();
    // The labels are joined into one string, so the checks below do not depend on which label
    // carries which sentence.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) detail += label->text().toStdString() + "|";
    ASSERT_NE(message->button(1), nullptr);
    message->button(1)->click();
  }});
  test::openedMenuItem(*frame->menuBar(), cmd::kEditLocalConfiguration)->trigger();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_NE(detail.find("This .varnek cannot be edited here."), std::string::npos) << detail;
  EXPECT_NE(detail.find("Varnek never rewrites a file it cannot read"), std::string::npos) << detail;
  // The refused file must still hold exactly the text written above.
  EXPECT_EQ(fileText(folder.path("logs/.varnek")), "{ not json");
  // "Open the File" opens it as plain text.
  ASSERT_NE(frame->activeDocument(), nullptr);
  // The active document is now the .varnek itself and no longer app.log.
  EXPECT_EQ(frame->activeDocument()->path(), utf8ToUtf16(folder.path("logs/.varnek")));
  EXPECT_EQ(frame->activeDocument()->formatReference().kind, kFormatText);
}

TEST(ProposedRulePatternTest, TakesTheExtensionFromTheLastDot) {
  EXPECT_EQ(proposedRulePattern(u"app.2026.log"), u"*.log");
  EXPECT_EQ(proposedRulePattern(u"README"), u"*");
  // The last dot is the first character here, so it starts the name and not an extension, and the
  // result is the same as for a name without a dot.
  EXPECT_EQ(proposedRulePattern(u".env"), u"*");
}

}  // namespace
}  // namespace qv::app
