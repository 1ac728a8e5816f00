// AI access as the user changes it in the real window: Tools > AI Access Rules... adds a rule that is saved
// and read back at the next start, the Explorer's AI Access submenu allows a folder, Tools > AI Data
// Protection... saves the user's rules, and every change reaches the application log.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiAccessRuleList.h"
#include "ai/access/AiAccessRuleState.h"
#include "ai/protection/AiProtectionRulesFile.h"
#include "app/aiaccess/AiAccessContextMenu.h"
#include "app/aiaccess/IAiAccessViews.h"
#include "app/aiaccess/IAiCallProtection.h"
#include "app/aiprotection/CAiProtectionDlg.h"
#include "app/aiprotection/CAiProtectionRuleDlg.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/records/StoredAiAccessRule.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FileDialogAnswer.h"
#include "support/window/MainWindowRole.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// These ids pick the menu items that the tests trigger. They are written out as numbers here, so
// they have to agree with the ids the frame gives its menu items; an id that no item carries stops
// at the null check in runToolsCommand.
constexpr std::uint32_t kAllowAiAccess = 40743;
constexpr std::uint32_t kAiAccessRules = 40755;
constexpr std::uint32_t kAiDataProtection = 40869;
constexpr std::uint32_t kAiAccessReport = 40870;

// The comparison takes the whole text with its mnemonic, so "&Allow" finds a button that "Allow"
// would not. The first match wins, and the result is null when no button has that text.
QPushButton* buttonNamed(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

// The assertion leaves only this function. With a disabled OK the failure is recorded, nothing is
// clicked, and the calling answer goes on with the dialog still open.
void clickOk(QWidget& dialog) {
  QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  ASSERT_TRUE(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);
}

// Runs `open`, which brings up modal dialogs of its own, and answers them in order.
void answerNested(const std::function<void()>& open, std::deque<test::ModalAnswers::Step> answers) {
  // The inner answers must be in place before `open` is called, because the click inside it does
  // not return until the dialogs it brought up are closed. They are gone again when this function
  // ends, so the outer test's own answers are not mixed with them.
  test::ModalAnswers inner(std::move(answers));
  open();
  // An answer left over means that a dialog the test expected did not come up.
  EXPECT_EQ(inner.unanswered(), 0u);
}

// An entry matches only when its whole text is equal, so callers spell out the full message,
// including the part that names where the change was made.
bool applicationLogHas(const std::u16string& text) {
  const AppLog::Batch batch = AppLog::instance().entriesSince(0, LogCategory::Application, LogLevel::Info);
  for (const LogEntry& entry : batch.entries)
    if (entry.text == text) return true;
  return false;
}

// Each test starts with a shown main window over its own temporary folders. A test that opens a
// dialog first prepares its answers, then triggers the command; the answers run inside that call,
// copy what they see into the test's local variables, and the checks follow once the dialog is
// gone. Saved state is checked through the frame's settings or by reading the files under `data`.
class FrameAiAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The AI commands are the main window's.
    coordinator = test::useMainWindowRole(start, data, u"VarnekAiAccessTest");
    frame = test::makeShownFrame(start, data);
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
    // `frame` without checking it again.
    ASSERT_NE(frame, nullptr);
  }

  // The slots of the action run inside trigger(), so a command with a modal dialog comes back only
  // after the dialog has closed: ModalAnswers has to exist before this is called. A disabled
  // action would ignore the trigger, so the enabled state is asserted to make that a clear
  // failure.
  void runToolsCommand(std::uint32_t id) {
    QAction* item = test::openedMenuItem(*frame->menuBar(), id);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
  }

  // Generate AI Access Report... with its Save As answered as a user does: the path typed into the name
  // box, or Cancel when there is none. Gives the name the dialog proposed.
  QString saveAccessReport(const std::string& target) {
    QString proposed;
    // The assertions in this answer leave only the answer itself. If one fails, `proposed` stays
    // empty and the function still returns to its caller.
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* files = qobject_cast<QFileDialog*>(&dialog);
      ASSERT_NE(files, nullptr);
      // The name box is found by its object name inside the dialog, which works only with Qt's own
      // file dialog and not with a native one.
      const auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      // The proposed name is taken before the target is typed, since typing replaces it.
      proposed = name->text();
      if (target.empty())
        files->reject();
      else
        test::pickFileIn(*files, QString::fromStdString(target));
    }});
    runToolsCommand(kAiAccessReport);
    // This is EXPECT and not ASSERT because ASSERT needs a function that returns void, and this
    // one returns the name.
    EXPECT_EQ(answers.unanswered(), 0u);
    return proposed;
  }

  // Members are destroyed in reverse order, and this order relies on it: the frame goes first,
  // then the start request and the coordinator it was set up with, and the temporary folders last,
  // after everything that may still write to them.
  test::TempFolder data;
  test::TempFolder logs;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameAiAccessTest, ARuleAddedInTheRulesDialogIsSavedAndReadAtTheNextStart) {
  // AI access starts switched off. The command works as a toggle, so a start with access on would
  // make the next line switch it off.
  EXPECT_FALSE(test::openedMenuItemChecked(*frame->menuBar(), kAllowAiAccess));
  runToolsCommand(kAllowAiAccess);
  EXPECT_TRUE(frame->settings().mcp.allowWindow);
  EXPECT_TRUE(test::openedMenuItemChecked(*frame->menuBar(), kAllowAiAccess));

  QString notice;
  // No tree has -1 rows, so the later check for 1 also fails if the answer never reached the
  // count.
  int rows = -1;
  // This runs while the AI Access Rules dialog is open. The nested answers deal with the two
  // dialogs that its button opens in turn, the channel prompt and then the question whether to
  // allow.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("AI Access Rules"));
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->text().startsWith(QStringLiteral("Default deny"))) notice = label->text();
    answerNested([&] { buttonNamed(dialog, QStringLiteral("Add Event Lo&g..."))->click(); },
                 {[](QWidget& prompt) {
                    auto* edit = prompt.findChild<QLineEdit*>();
                    ASSERT_NE(edit, nullptr);
                    EXPECT_EQ(edit->text(), QStringLiteral("Journal"));
                    // The blanks around the name are deliberate: "  System " goes in, and the rule
                    // checked below must hold "System".
                    edit->setText(QStringLiteral("  System "));
                    clickOk(prompt);
                  },
                  [](QWidget& question) {
                    EXPECT_EQ(question.windowTitle(), QStringLiteral("AI Access - systemd journal"));
                    QTest::mouseClick(buttonNamed(question, QStringLiteral("&Allow")), Qt::LeftButton);
                  }});
    // The count is taken after both nested dialogs are closed and before OK, so it shows that the
    // new rule is listed before the rules dialog is confirmed.
    rows = dialog.findChild<QTreeWidget*>()->topLevelItemCount();
    clickOk(dialog);
  }});
  runToolsCommand(kAiAccessRules);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(rows, 1);
  // The notice was read with access already switched on, so its ending must tell the state of that
  // moment and not a fixed text.
  EXPECT_TRUE(notice.endsWith(QStringLiteral(" AI access is on.")));

  const auto rules = aiAccessRulesFromSettings(frame->settings());
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_TRUE(rules[0].eventLog);
  EXPECT_EQ(rules[0].path, u"System");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"AI access rules: 1 enabled (AI access must be on too).");
  EXPECT_TRUE(
      applicationLogHas(u"AI access changed by the user (AI Access Rules): added - Allow the systemd journal "
                        u"channel System (kept until removed)"));

  // The window is closed before the file is read, so the checks below cover what reached the disk
  // and not only what the frame held in memory.
  frame->exitApplication(true);
  const Settings next = readSettings(data.read("data/settings.ini"), nullptr);
  EXPECT_TRUE(next.mcp.allowWindow);
  const auto read = aiAccessRulesFromSettings(next);
  ASSERT_EQ(read.size(), 1u);
  // The whole rule is compared with ==, so a field that got lost or altered between saving and
  // reading is noticed even if it is not checked by name above.
  EXPECT_EQ(read[0], rules[0]);
}

// The journal holds this system's security audit: a pattern never allows it, and a rule that names it
// is asked with a warning and "Exclude" as the default.
TEST_F(FrameAiAccessTest, APatternNeverAllowsTheJournalAndARuleNamingItIsWarnedOf) {
  // All labels are joined, one to a line, so the checks can look for a sentence without knowing
  // which label shows it.
  const auto questionText = [](QWidget& question) {
    QString text;
    for (QLabel* label : question.findChildren<QLabel*>()) text += label->text() + QLatin1Char('\n');
    return text;
  };
  // Adds one channel rule from within the open rules dialog. The text of the question and its
  // default button come back through the two reference parameters, because the question is closed
  // by the time this returns.
  const auto addEventLog = [&](QWidget& rules, const QString& channel, const QString& answer, QString& shown,
                               QString& defaultButton) {
    answerNested([&] { buttonNamed(rules, QStringLiteral("Add Event Lo&g..."))->click(); },
                 {[&](QWidget& prompt) {
                    auto* edit = prompt.findChild<QLineEdit*>();
                    ASSERT_NE(edit, nullptr);
                    edit->setText(channel);
                    clickOk(prompt);
                  },
                  [&](QWidget& question) {
                    shown = questionText(question);
                    // The default button has to be read before the click below, which closes the
                    // question.
                    for (QPushButton* button : question.findChildren<QPushButton*>())
                      if (button->isDefault()) defaultButton = button->text();
                    QTest::mouseClick(buttonNamed(question, answer), Qt::LeftButton);
                  }});
  };
  QString patternText, patternDefault, journalText, journalDefault;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    // The pattern goes in first and the named rule second. The checks at the end rely on this
    // order: states[0] is "*" and states[1] is "Journal".
    addEventLog(dialog, QStringLiteral("*"), QStringLiteral("&Allow"), patternText, patternDefault);
    addEventLog(dialog, QStringLiteral("Journal"), QStringLiteral("&Allow"), journalText, journalDefault);
    clickOk(dialog);
  }});
  runToolsCommand(kAiAccessRules);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(patternText.contains(
      QStringLiteral("A pattern never allows the systemd journal - only a rule that names it does.")))
      << patternText.toStdString();
  EXPECT_EQ(patternDefault, QStringLiteral("&Allow"));
  EXPECT_TRUE(journalText.contains(QStringLiteral(
      "This log holds this computer's security audit (logins, sudo, authentication). Allow it only when an "
      "investigation needs it; reading all of it may also need membership of the systemd-journal group.")))
      << journalText.toStdString();
  // The note about patterns belongs to the first question only; a rule that names the journal gets
  // the audit warning in its place.
  EXPECT_FALSE(journalText.contains(QStringLiteral("A pattern never")));
  EXPECT_EQ(journalDefault, QStringLiteral("E&xclude"));
  // Only the rule that names the journal lets a client read it.
  const std::vector<AiAccessRuleState> states =
      aiAccessRuleState(aiAccessRulesFromSettings(frame->settings()));
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0].coversChannel(u"Journal"));
  // The decision points at the rule that allowed it, so the address is compared with the element
  // in `states`. That vector has to stay alive and unchanged while the result is used.
  EXPECT_EQ(decideEventLogAccess(states, u"Journal").allowingRule, &states[1]);
}

TEST_F(FrameAiAccessTest, TheExplorersAiAccessMenuAllowsAFolder) {
  // The folder gets exactly one file, so a row count of 1 below tells that its listing has
  // arrived.
  std::filesystem::create_directory(logs.path("app"));
  logs.write("app/one.log", "line\n");
  CExplorerPanel* panel = test::panelOf<CExplorerPanel>(*frame);
  QTest::keyClick(frame.get(), Qt::Key_B, Qt::ControlModifier);
  // The panel's controls are not taken to be there as soon as the key is pressed, so the test
  // waits for them and for a first tree item before it sends the folder.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return panel->controlsReady() && panel->tree()->topLevelItemCount() > 0; }));
  IpcCommand show;
  show.kind = IpcKind::ShowFolder;
  show.paths.push_back(logs.wide("app"));
  frame->handleIpcCommand(show);
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->rowCount() == 1; }));
  // The folder as the tree shows it (under Recent Folders, where showing it put it).
  // Found afresh after each change: the tree may fill its folders again, items and all.
  const auto findFolderItem = [&]() -> QTreeWidgetItem* {
    for (QTreeWidgetItemIterator it(panel->tree()); *it != nullptr; ++it)
      if ((*it)->text(0) == QStringLiteral("app")) return *it;
    return nullptr;
  };
  // The lambdas below capture this variable by reference. Setting it to a freshly found item is
  // therefore enough to make the menu and the row image use the new one.
  QTreeWidgetItem* folderItem = nullptr;
  ASSERT_TRUE(test::waitForQtCondition([&] { return (folderItem = findFolderItem()) != nullptr; }));
  // The row must lie inside the viewport, because its rectangle is used below both to grab its
  // picture and to place the menu.
  panel->tree()->scrollToItem(folderItem);

  // The tree's menu for the folder, answered with an item of its AI Access submenu.
  const auto chooseInTreeMenu = [&](std::optional<AiAccessAction> action, QString& stateLine) {
    // The replaced runner gets the finished menu in place of showing it, and returns the chosen
    // id. With an action, that is kAiAccessMenuFirst plus the action's enum value; with none it is
    // 0, so the state line is read and nothing is chosen.
    panel->menuRunner = [&stateLine, action](QMenu& menu, QPoint) {
      for (QAction* item : menu.actions()) {
        if (item->menu() == nullptr || item->text() != QStringLiteral("AI A&ccess")) continue;
        // The first entry of the submenu is the line that tells the present state, and the text is
        // copied before the menu is gone.
        stateLine = item->menu()->actions().front()->text();
        return action ? kAiAccessMenuFirst + int(*action) : 0;
      }
      return 0;
    };
    const QRect place = panel->tree()->visualItemRect(folderItem);
    // The signal is sent directly with the centre of the row in viewport coordinates, so the menu
    // is built for the folder without a real right click.
    Q_EMIT panel->tree()->customContextMenuRequested(place.center());
  };

  // The folder's row as painted before the rule: no badge after its name.
  const auto rowImage = [&] {
    const QRect row = panel->tree()->visualItemRect(folderItem);
    return panel->tree()->viewport()->grab(row).toImage();
  };
  // This has to be taken before the rule is added, as it gives the count of accent pixels that the
  // row has without a badge.
  const QImage unbadged = rowImage();

  QString before;
  QString title;
  // Choosing AllowFolder brings up one confirmation. Its title is kept, and OK lets the rule be
  // added.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    title = dialog.windowTitle();
    clickOk(dialog);
  }});
  chooseInTreeMenu(AiAccessAction::AllowFolder, before);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(before, QStringLiteral("No AI access"));
  EXPECT_EQ(title, QStringLiteral("Allow AI Access"));

  const auto rules = aiAccessRulesFromSettings(frame->settings());
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_FALSE(rules[0].deny);
  EXPECT_EQ(rules[0].kind, AiAccessRule::Kind::Folder);
  EXPECT_EQ(rules[0].path, logs.wide("app"));
  const std::u16string described =
      u"Allow the folder " + logs.wide("app") + u" and its subfolders (kept until removed)";
  EXPECT_EQ(frame->components().status_->statusText(), u"AI access: " + described);
  EXPECT_TRUE(applicationLogHas(u"AI access changed by the user (File Explorer): added - " + described));

  // The tree paints the folder's "AI" badge in a frame after its name. The accent's pixels are counted,
  // not compared one by one: the row may have been laid out again (its icon, the column's width) since
  // it was first painted, which a loaded machine does late.
  const QColor accent = ui::currentTheme().accent;
  // Only pixels with exactly the accent colour count; blended edge pixels do not.
  const auto accentInk = [&](const QImage& image) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += image.pixelColor(x, y) == accent;
    return ink;
  };
  const int inkBefore = accentInk(unbadged);
  int badgeInk = 0;
  EXPECT_TRUE(test::waitForQtCondition([&] {
    // Each try looks the item up again and scrolls to it, since the old pointer may belong to an
    // item the tree has dropped. When the folder is missing for a moment, the wait just goes on.
    folderItem = findFolderItem();
    if (folderItem == nullptr) return false;
    panel->tree()->scrollToItem(folderItem);
    // The difference leaves out accent pixels the row had from the start. With 40 before and 55
    // now it is 15 and the wait ends; with 48 now it is 8 and the wait goes on.
    badgeInk = accentInk(rowImage()) - inkBefore;
    return badgeInk > 10;
  })) << badgeInk;

  // Its tooltip gives its path, then what the rules say of it.
  QToolTip::hideText();
  const QPoint tipAt = panel->tree()->visualItemRect(folderItem).center();
  // A help event needs the place twice, in the viewport's own coordinates and on the screen.
  // Sending it directly avoids waiting for the mouse to rest.
  QHelpEvent help(QEvent::ToolTip, tipAt, panel->tree()->viewport()->mapToGlobal(tipAt));
  QCoreApplication::sendEvent(panel->tree()->viewport(), &help);
  EXPECT_EQ(QToolTip::text(),
            ui::toQString(logs.wide("app") + u"\nAI access: whole folder (with subfolders)"));

  // The menu now tells what the rule does.
  QString after;
  // Nothing is chosen this time, so no dialog follows and no answers are prepared.
  chooseInTreeMenu(std::nullopt, after);
  EXPECT_EQ(after, QStringLiteral("AI access: whole folder (with subfolders)"));
  // The file has no rule of its own. Its state must name the folder whose rule reaches it.
  EXPECT_EQ(test::peerOf<IAiAccessViews>(*frame).aiAccessView(logs.wide("app/one.log"), false).stateLine,
            u"AI access through " + logs.wide("app"));
}

TEST_F(FrameAiAccessTest, TheDataProtectionDialogSavesTheUsersRules) {
  QString preview;
  test::ModalAnswers answers({[&](QWidget& widget) {
    auto* dialog = dynamic_cast<CAiProtectionDlg*>(&widget);
    ASSERT_NE(dialog, nullptr);
    // The list begins with just the built-in rules, one row each, as this user has added none yet.
    EXPECT_EQ(dialog->ruleList()->topLevelItemCount(), int(builtinRedactionRules().size()));
    answerNested([&] { dialog->addButton()->click(); }, {[](QWidget& ruleWidget) {
                   auto* rule = dynamic_cast<CAiProtectionRuleDlg*>(&ruleWidget);
                   ASSERT_NE(rule, nullptr);
                   EXPECT_FALSE(rule->okButton()->isEnabled());  // an empty literal cannot be confirmed
                   rule->patternBox()->setText(QStringLiteral("Acme Holdings"));
                   // The rule dialog tries the pattern on a text of its own as soon as it is set,
                   // so the masked name shows before the rule is confirmed.
                   EXPECT_TRUE(rule->resultBox()->toPlainText().contains(QStringLiteral("customer=\"***\"")));
                   QTest::mouseClick(rule->okButton(), Qt::LeftButton);
                 }});
    // Two rules must work together here: the new literal masks the owner and a built-in rule masks
    // the password. The preview is read before OK, so it has to use the rule while it is still
    // unsaved.
    dialog->sampleBox()->setPlainText(QStringLiteral("owner=Acme Holdings password=hunter22"));
    preview = dialog->previewBox()->toPlainText();
    clickOk(widget);
  }});
  runToolsCommand(kAiDataProtection);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(preview, QStringLiteral("owner=*** password=***"));

  // The rules are loaded from the file again, which shows that OK wrote them and that they can be
  // read back.
  const auto loaded = loadAiProtectionRulesFrom(aiProtectionRulesFilePath(data.wide("data")));
  ASSERT_TRUE(loaded) << toUtf8(loaded.problem());
  const std::vector<AiProtectionRule>& saved = *loaded;
  ASSERT_EQ(saved.size(), 1u);
  // The test typed neither this id nor the name "My rule" in the log entry below; both are filled
  // in for a new rule.
  EXPECT_EQ(saved[0].id, u"rule-1");
  EXPECT_EQ(saved[0].pattern, u"Acme Holdings");
  EXPECT_TRUE(applicationLogHas(u"AI Data Protection changed by the user: added \"My rule\" (literal)"));
  EXPECT_EQ(frame->components().status_->statusText(),
            u"AI Data Protection: 1 rule of yours, the built-in rules always applied.");
}

TEST_F(FrameAiAccessTest, TheAccessReportSaysWhatAClientMayReadNow) {
  // The rule is put straight into the frame's settings without a dialog, so the report has to be
  // made from the settings as they stand when the command runs.
  StoredAiAccessRule allow;
  allow.id = u"root-1";
  allow.path = logs.wide();
  allow.label = u"case logs";
  frame->settings().mcp.accessRules.push_back(allow);
  frame->settings().mcp.allowWindow = true;
  const std::string target = data.path("report.txt");
  const QString proposed = saveAccessReport(target);
  // Only the start of the proposed name is fixed here.
  EXPECT_TRUE(proposed.startsWith(QStringLiteral("Varnek-AI-Access-"))) << proposed.toStdString();
  const std::string report = data.read("report.txt");
  // rfind with position 0 looks only at the very start, so this checks that the report begins with
  // the title line.
  EXPECT_EQ(report.rfind("Varnek - AI Access Report\r\n", 0), 0u);
  EXPECT_NE(report.find("Allow AI Access (MCP):      ON"), std::string::npos);
  EXPECT_NE(report.find("[root-1]"), std::string::npos) << report;
  EXPECT_NE(report.find("\"case logs\" - in effect"), std::string::npos) << report;
  // The number of tools is part of the expected text and has to follow when MCP tools are added or
  // removed.
  EXPECT_NE(report.find("The MCP interface: 63 tools"), std::string::npos) << report;
  EXPECT_EQ(utf16ToUtf8(frame->components().status_->statusText()), "AI Access Report saved: " + target);
  EXPECT_TRUE(applicationLogHas(u"AI Access Report generated: " + utf8ToUtf16(target)));

  // Cancelled: nothing is written.
  std::filesystem::remove(target);
  // The empty target makes the helper cancel Save As. The earlier report was removed just before,
  // so a file found afterwards could only come from this call.
  saveAccessReport({});
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(FrameAiAccessTest, TheAccessReportSaysWhyTheDataProtectionRulesCannotBeUsed) {
  const std::u16string rulesFile = aiProtectionRulesFilePath(data.wide("data"));
  std::filesystem::create_directories(std::filesystem::path(toUtf8(rulesFile)).parent_path());
  // The JSON is cut off inside its array, so it cannot be parsed. The temporary stream is closed
  // at the end of the statement, which puts the text on disk before the load below.
  std::ofstream(toUtf8(rulesFile), std::ios::binary) << "{\"rules\": [1, 2";
  // The file is loaded here as well to obtain the reason for the refusal. The report is then
  // compared with that reason, so the test does not depend on its wording.
  const auto refused = loadAiProtectionRulesFrom(rulesFile);
  ASSERT_FALSE(refused);
  const std::u16string& reason = refused.problem();
  // The file was written after the window had started, so the window is told to load it again
  // before the report is made.
  test::peerOf<IAiCallProtection>(*frame).reloadAiDataProtection();
  const std::string target = data.path("report.txt");
  saveAccessReport(target);
  const std::string report = data.read("report.txt");
  EXPECT_NE(report.find("The user's rules cannot be used: " + toUtf8(reason) + "\r\n"), std::string::npos)
      << report;
}

}  // namespace
}  // namespace qv::app
