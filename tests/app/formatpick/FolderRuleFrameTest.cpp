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
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// The tests drive a real main window: they open a log, trigger Add Local Format Rule from the menu
// bar, answer the modal dialog from a callback, and then look at the folder on disk and at the
// document's format. The callback is registered before the action is triggered, because the dialog
// runs inside trigger(). A rule confirmed with OK ends up in the .varnek beside the log and
// decides the format of logs opened afterwards. A refused or cancelled one leaves no file. The
// last test checks the proposed pattern alone, without a window.
constexpr char kPlainLines[] = "first line of text\nsecond line of text\n";

class FolderRuleFrameTest : public ::testing::Test {
 protected:
  // The start request is filled in before the frame is constructed from it. The rounds of event
  // processing let work posted by show(), and by the handlers it starts, run before a test opens a
  // file.
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    frame->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // The name is relative to the temporary folder and may contain a subfolder, which is created
  // first. The file is on disk before the window is asked to open it.
  void openLog(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    frame->openFiles(open);
  }

  // A file that cannot be opened gives an empty string.
  std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The text must match the whole button caption. The loop ends at the first hit, since the click
  // may close the dialog, and a missing button is a non-fatal failure that names the caption.
  static void click(QWidget& dialog, const char* text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QString::fromUtf8(text)) return button->click();
    ADD_FAILURE() << text;
  }

  // Declared first and so destroyed last: the window is gone before its folder is.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

// Gives -1 when no entry has exactly this text.
int rowOf(const QComboBox& list, const char* text) {
  return list.findText(QString::fromUtf8(text));
}

TEST_F(FolderRuleFrameTest, AddLocalFormatRuleWritesTheRuleAndTheFolderIsReadWithIt) {
  std::filesystem::create_directories(folder.path("logs"));
  folder.write("logs/old.log", kPlainLines);
  folder.write("logs/notes.txt", kPlainLines);
  openLog("logs/app.2026.log", kPlainLines);
  ASSERT_EQ(frame->activeDocument()->formatReference().kind, kFormatText);
  // The View As ids follow the format kinds from 40401 on, so adding the kind gives its menu item.
  frame->dispatchCommand(static_cast<std::uint16_t>(40401 + kFormatCsv));  // a View As choice

  QAction* action = test::openedMenuItem(*frame->menuBar(), cmd::kAddLocalFormatRule);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  // Filled while the dialog is open and compared after trigger() returns, when its widgets may no
  // longer exist.
  std::string proposed, reach, matches, slashed, fault;
  QStringList listed;
  // An ASSERT in here leaves only the lambda, not the test.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* rule = dynamic_cast<CLocalRuleDlg*>(&dialog);
    ASSERT_NE(rule, nullptr);
    proposed = rule->patternEdit()->text().toStdString();
    matches = rule->matchesLabel()->text().toStdString();
    for (int i = 0; i < rule->matches()->count(); ++i) listed << rule->matches()->item(i)->text();
    // The document's format is preselected.
    EXPECT_EQ(rule->formatList()->currentText(), QStringLiteral("CSV (comma)"));
    // Each pattern is judged as it is typed, without OK, so each label is read before the next
    // setText replaces its text. This one climbs out of the folder and is refused.
    rule->patternEdit()->setText(QStringLiteral("../*.log"));
    fault = rule->errorLabel()->text().toStdString();
    // The backslash counts as a folder separator: the label switches to the subfolder wording,
    // which has no count.
    rule->patternEdit()->setText(QStringLiteral("sub\\*.log"));
    slashed = rule->matchesLabel()->text().toStdString();
    rule->patternEdit()->setText(QStringLiteral("*.log"));
    const int tsv = rowOf(*rule->formatList(), "TSV (tab)");
    ASSERT_GE(tsv, 0);
    // TSV differs from both the detected format and the View As choice, so a later TSV result can
    // only stem from this rule.
    rule->formatList()->setCurrentIndex(tsv);
    click(dialog, "OK");
  }});
  action->trigger();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(proposed, "*.log");
  EXPECT_EQ(matches, "Files in this folder that match: 2");
  // Of the three files, notes.txt does not match. The list does not follow creation order, as
  // old.log was written first.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("app.2026.log"), QStringLiteral("old.log")}));
  EXPECT_FALSE(fault.empty());
  EXPECT_EQ(slashed, "Files in this folder that match (the pattern also reaches into subfolders):");

  const std::string config = folder.path("logs/.varnek");
  ASSERT_TRUE(std::filesystem::exists(config));
  EXPECT_EQ(frame->statusText(), u"Saved " + utf8ToUtf16(config));
  const std::string text = fileText(config);
  EXPECT_NE(text.find("\"*.log\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"builtin:tsv\""), std::string::npos) << text;
  // The View As choice stays; a second log of the folder is read with the rule at once.
  EXPECT_EQ(frame->activeDocument()->formatReference().kind, kFormatCsv);
  // The text is the same that was read as plain text before the rule existed.
  openLog("logs/second.log", kPlainLines);
  EXPECT_EQ(frame->activeDocument()->formatReference().kind, kFormatTsv);
  EXPECT_EQ(frame->activeDocument()->detected().source, FormatSource::FolderRule);
}

TEST_F(FolderRuleFrameTest, ARuleDialogThatIsCancelledOrGivenABadPatternWritesNothing) {
  openLog("logs/README", kPlainLines);
  std::string proposed, fault;
  bool stayed = false;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* rule = dynamic_cast<CLocalRuleDlg*>(&dialog);
    ASSERT_NE(rule, nullptr);
    proposed = rule->patternEdit()->text().toStdString();
    rule->patternEdit()->setText(QStringLiteral("/var/log/*.log"));
    // OK is refused for an absolute pattern, so visibility and error are read before Cancel closes
    // the dialog.
    click(dialog, "OK");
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

// In app.2026.log the last dot gives *.log, not *.2026.log. A name with no dot, or with its only
// dot in front, has no extension and gets the pattern for all names.
TEST(ProposedRulePatternTest, TakesTheExtensionFromTheLastDot) {
  EXPECT_EQ(proposedRulePattern(u"app.2026.log"), u"*.log");
  EXPECT_EQ(proposedRulePattern(u"README"), u"*");
  EXPECT_EQ(proposedRulePattern(u".env"), u"*");
}

}  // namespace
}  // namespace qv::app
