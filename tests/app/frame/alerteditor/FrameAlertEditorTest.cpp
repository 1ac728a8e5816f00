// Defining alerts in the real main window: Ctrl+Shift+A with a selection opens the editor filled from
// it and a saved alert fires on the next matching line; bad input is refused in the editor with its
// reason; Manage Alerts disables, edits and deletes through the store; the toolbar's Add Alert button
// and the field menu lead to the same editor.

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alerts/engine/AlertEngine.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/activationdialog/CActivationDlg.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/status/StatusComponent.h"
#include "app/topchrome/CTopChrome.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/state/TabView.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Drives the alert dialogs through a shown main window and checks the outcome in the store, the
// status text and the collected notifications. The fixture writes a two-line log; a test puts any
// stored alerts or start options in place, calls makeFrame(), selects text for the editor to be
// filled from, and appends lines for the monitor to read. Answers for a modal dialog are set up
// before the action that opens it, since that action returns only once the dialog has closed.
// Notifications pile up over a whole test, so an expected count runs from the creation of the
// frame.
const std::string kEditorLog = "service started\nsensor overheat warning\n";
// A byte offset from the start of the file: "service started" and its newline take 16 bytes and
// "sensor " takes 7, which gives 23. The word is 8 long, so its selection ends at 31.
constexpr std::uint64_t kOverheat = 23;  // "overheat" on the second line

class FrameAlertEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
    logPath = folder.write("app.log", kEditorLog);
  }

  // Kept out of SetUp because some tests must first save alerts into the data folder or turn on
  // safe mode, which the window takes in as it is made.
  void makeFrame() {
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
    ASSERT_NE(frame, nullptr);
    // The sink is in place before the log is opened, so a request raised for that file lands in
    // the list.
    frame->components().alerts_->alertNotifier().setSink([this](const NotificationRequest& request) {
      notifications.push_back(request);
      return true;
    });
    test::openFileInFrame(*frame, logPath);
    ASSERT_NE(frame->workspace()->activeView(), nullptr);
    // The id is kept rather than the view pointer; select() looks the view up afresh on each call.
    viewId = frame->workspace()->activeView()->viewId;
  }

  // Places a selection by writing the view's fields directly, so onCaretMoved has to follow to let
  // the window take note of it. The offsets count from the start of the file, and select(23, 31)
  // covers "overheat".
  void select(std::uint64_t from, std::uint64_t to) {
    TabView* view = frame->currentDocument(viewId).view;
    ASSERT_NE(view, nullptr);
    view->anchor = from;
    view->caret = to;
    view->caretAtEnd = false;
    frame->onCaretMoved(viewId);
  }

  // The stream is a temporary, so the text is flushed and the file closed by the end of the
  // statement. Binary mode keeps a newline one byte on Windows too, which keeps offsets
  // predictable.
  void append(std::string_view text) { std::ofstream(logPath, std::ios::binary | std::ios::app) << text; }

  // Waits for exactly this many since the frame was made. The list is not emptied in between, so
  // once it has grown past the count the condition stays false and the wait runs out.
  bool firesWithin(std::size_t count) {
    return test::waitForQtCondition([&] { return notifications.size() == count; });
  }

  static CAlertEditorDlg& editor(QWidget& dialog) {
    auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog);
    EXPECT_NE(editor, nullptr) << "not the alert editor";
    return *editor;
  }

  // Declared ahead of the frame and therefore destroyed after it: the window is gone before the
  // folder object that holds its log and data.
  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
  std::uint32_t viewId = 0;
  std::vector<NotificationRequest> notifications;
};

TEST_F(FrameAlertEditorTest, CtrlShiftAWithASelectionAddsAnAlertThatFiresOnTheNextMatch) {
  makeFrame();
  select(kOverheat, kOverheat + 8);
  std::u16string shownWatchFor, shownName, shownSummary;
  // The shown texts are copied into locals, because they are compared only after the key press has
  // returned and the dialog has closed.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    CAlertEditorDlg& dlg = editor(dialog);
    shownWatchFor = ui::fromQString(dlg.watchForBox()->text());
    shownName = ui::fromQString(dlg.nameBox()->text());
    shownSummary = ui::fromQString(dlg.summaryLine()->text());
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
  }});
  QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(shownWatchFor, u"overheat");
  EXPECT_EQ(shownName, u"overheat");
  EXPECT_EQ(shownSummary, u"Keeps: 10 records before and 10 after in app.log");

  const std::vector<AlertDefinition> stored = frame->components().alerts_->alertStore()->definitions();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, u"overheat");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Alert \"overheat\" is watching app.log (new lines from now on)");
  // The log already held "overheat" in its second line. The alert watches new lines only, so this
  // one line must bring the count to 1, not 2.
  append("fan overheat again\n");
  ASSERT_TRUE(firesWithin(1));
  EXPECT_NE(notifications[0].title.find(u"overheat"), std::u16string::npos);
}

TEST_F(FrameAlertEditorTest, TheActivationButtonEditsWhenTheAlertRunsAndOkKeepsIt) {
  makeFrame();
  select(kOverheat, kOverheat + 8);
  bool activationShown = false;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    CAlertEditorDlg& dlg = editor(dialog);
    // The Activation dialog opened from the editor is answered by answers of its own.
    test::ModalAnswers inner({[&](QWidget& nested) {
      auto* activation = dynamic_cast<CActivationDlg*>(&nested);
      ASSERT_NE(activation, nullptr);
      // Set only after the cast has succeeded, so the check after the key press proves that the
      // editor really opened this dialog.
      activationShown = true;
      activation->baseButton(ActivationBase::whenActivated)->click();
      activation->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }});
    // The click returns once the inner answers have closed the nested dialog, so the editor's OK
    // on the next line is pressed with the new activation already chosen.
    QTest::mouseClick(dlg.activationButton(), Qt::LeftButton);
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
  }});
  QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(activationShown);
  const std::vector<AlertDefinition> stored = frame->components().alerts_->alertStore()->definitions();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].activation.base, ActivationBase::whenActivated);
}

TEST_F(FrameAlertEditorTest, BadInputIsRefusedInTheEditorWithItsReasonAndNothingIsSaved) {
  makeFrame();
  std::vector<std::u16string> messages;
  std::vector<bool> focusInWatchFor;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    CAlertEditorDlg& dlg = editor(dialog);
    // A refused OK leaves the editor open, which lets one answer press it twice and note the
    // message and the focus each time.
    const auto pressOk = [&] {
      QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
      messages.push_back(ui::fromQString(dlg.messageLine()->text()));
      focusInWatchFor.push_back(dlg.focusWidget() == dlg.watchForBox());
    };
    dlg.watchForBox()->clear();
    pressOk();
    // An unpartnered parenthesis is an error only when the text is read as a regular expression,
    // so the box is checked before OK is pressed again.
    dlg.regexBox()->setChecked(true);
    QTest::keyClicks(dlg.watchForBox(), "(unclosed");
    pressOk();
    EXPECT_TRUE(dlg.isVisible());
    // Closes the editor, which both presses of OK left open; the key press that opened it could
    // not return otherwise.
    dlg.reject();
  }});
  QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], u"\u26a0 Enter the text, regular expression or field condition to watch for.");
  // rfind with position 0 tests for a prefix. What follows it describes the pattern error and is
  // left open here.
  EXPECT_EQ(messages[1].rfind(u"\u26a0 The pattern is not valid: ", 0), 0u) << utf16ToUtf8(messages[1]);
  EXPECT_EQ(focusInWatchFor, (std::vector<bool>{true, true}));
  EXPECT_TRUE(frame->components().alerts_->alertStore()->entries().empty());
}

TEST_F(FrameAlertEditorTest, ManageAlertsDisablesEditsAndDeletesThroughTheStore) {
  {
    // This store lives in a block of its own, so it is gone before the window opens the same
    // folder and finds the saved alert there.
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
  }
  makeFrame();
  // The id is copied out because it stays the same through the rename below, while the name does
  // not.
  const std::u16string id = frame->components().alerts_->alertStore()->definitions().front().id;
  // Asks the store anew on each call, so every check sees its present state; after the deletion
  // the result is empty.
  const auto stored = [&] { return frame->components().alerts_->alertStore()->find(id); };

  // A dialog opened from within an answer is answered by answers of its own: a step's timer does not
  // run again until the step returns.
  const auto editorRenamesTo = [&](QString name) {
    // The name is captured by value, since the answer runs after this helper has returned and its
    // parameter is gone.
    return test::ModalAnswers({[name](QWidget& dialog) {
      CAlertEditorDlg& dlg = editor(dialog);
      dlg.nameBox()->setText(name);
      QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    }});
  };
  std::vector<std::u16string> seen;
  // The outer answers do not count dialogs opened from within them, so what the nested ones leave
  // open is added up here and must stay 0 in both halves of the test.
  std::size_t nestedLeft = 0;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* manage = dynamic_cast<CManageAlertsDlg*>(&dialog);
    ASSERT_NE(manage, nullptr);
    QTreeWidget* list = manage->alertList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    seen.push_back(ui::fromQString(list->topLevelItem(0)->text(4)));
    // Unchecking the box disables the alert at once, and the list reloads with it still selected.
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Waits for the store and the button together: the button's new text shows that the list has
    // caught up with the change.
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return !stored()->enabled && manage->disableButton()->text() == "&Enable"; }));
    // The item is fetched again instead of being held from before, because the list has reloaded
    // in the meantime.
    seen.push_back(ui::fromQString(list->topLevelItem(0)->text(4)));
    // The same button works both ways. It reads Enable after the uncheck, so this click turns the
    // alert back on.
    QTest::mouseClick(manage->disableButton(), Qt::LeftButton);
    EXPECT_TRUE(stored()->enabled);
    // Enter in the list edits the selected alert.
    test::ModalAnswers rename = editorRenamesTo(QStringLiteral("Disk nearly full"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    nestedLeft += rename.unanswered();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    seen.push_back(ui::fromQString(list->topLevelItem(0)->text(0)));
    manage->reject();
  }});
  QAction* item = test::openedMenuItem(*frame->menuBar(), cmd::kManageAlerts);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_EQ(answers.unanswered() + nestedLeft, 0u);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Yes - app.log", u"No - disabled", u"Disk nearly full"}));
  EXPECT_EQ(stored()->name, u"Disk nearly full");
  // The alert was turned off, turned on and renamed, three changes, yet the version is only 2: not
  // every change raises it.
  EXPECT_EQ(stored()->version, 2u);
  append("disk full on /var\n");
  ASSERT_TRUE(firesWithin(1));
  EXPECT_NE(notifications[0].title.find(u"Disk nearly full"), std::u16string::npos);

  // Delete from the list asks first; the deleted alert no longer fires.
  test::ModalAnswers deleting({[&](QWidget& dialog) {
    auto* manage = dynamic_cast<CManageAlertsDlg*>(&dialog);
    ASSERT_NE(manage, nullptr);
    manage->alertList()->setCurrentItem(manage->alertList()->topLevelItem(0));
    test::ModalAnswers confirm({[](QWidget& asked) {
      auto* ask = dynamic_cast<ui::CMessageDlg*>(&asked);
      ASSERT_NE(ask, nullptr);
      EXPECT_EQ(ask->windowTitle(), "Delete Alert");
      QTest::mouseClick(ask->button(1001), Qt::LeftButton);
    }});
    manage->alertList()->setFocus();
    QTest::keyClick(manage->alertList(), Qt::Key_Delete);
    nestedLeft += confirm.unanswered();
    EXPECT_EQ(manage->alertList()->topLevelItemCount(), 0);
    EXPECT_TRUE(manage->statusLine()->text().startsWith("No alerts yet."));
    EXPECT_FALSE(manage->editButton()->isEnabled());
    manage->reject();
  }});
  // The same command as the menu item, sent straight to the window; the dialog is a new one, so
  // its answer selects the alert again.
  frame->dispatchCommand(cmd::kManageAlerts);
  EXPECT_EQ(deleting.unanswered() + nestedLeft, 0u);
  EXPECT_FALSE(stored());
  // An alert added now marks how far the new lines were read: a deleted alert that still ran would
  // fire on the line before the marker's.
  const AlertEngine& engine = *frame->components().alerts_->alertEngine();
  // Events up to this number belong to the time before the deletion. With no events yet the mark
  // is 0, and firedSince() takes those numbered above it.
  const std::uint64_t lastSeen = engine.recentEvents().empty() ? 0 : engine.recentEvents().back().sequence;
  // The offsets still hold after the appends, since text added at the end does not move the first
  // two lines.
  select(kOverheat, kOverheat + 8);
  test::ModalAnswers marker(
      {[](QWidget& dialog) { QTest::mouseClick(editor(dialog).okButton(), Qt::LeftButton); }});
  frame->dispatchCommand(cmd::kAddAlert);
  ASSERT_EQ(marker.unanswered(), 0u);
  append("disk full again\nfan overheat\n");
  const auto firedSince = [&] {
    std::vector<std::u16string> names;
    for (const AlertEvent& event : engine.recentEvents())
      if (event.sequence > lastSeen) names.push_back(event.ruleName);
    return names;
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return !firedSince().empty(); }));
  // A deleted alert that still ran would have put its own name ahead of this one, as its line was
  // written first.
  EXPECT_EQ(firedSince(), std::vector<std::u16string>{u"overheat"});
  // Starts at 1 because entry 0 is the notification that the renamed alert rightly raised before
  // it was deleted.
  for (std::size_t i = 1; i < notifications.size(); ++i)
    EXPECT_EQ(notifications[i].title.find(u"Disk nearly full"), std::u16string::npos);
}

// Safe mode keeps no alert files: an added alert runs for the session only, and Manage Alerts says why
// it opens nothing.
TEST_F(FrameAlertEditorTest, InSafeModeAnAddedAlertRunsForTheSessionOnly) {
  // Has to be set before the window is made; the check after makeFrame() shows that there is then
  // no store at all.
  start.global.safeMode = true;
  makeFrame();
  ASSERT_EQ(frame->components().alerts_->alertStore(), nullptr);
  select(kOverheat, kOverheat + 8);
  test::ModalAnswers answers(
      {[](QWidget& dialog) { QTest::mouseClick(editor(dialog).okButton(), Qt::LeftButton); }});
  QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Alert \"overheat\" is watching app.log (new lines from now on)");
  append("overheat again\n");
  ASSERT_TRUE(firesWithin(1));
  // The folder may be absent or present but empty. is_empty throws for a missing path, so exists
  // is asked first.
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/Alerts")) &&
               !std::filesystem::is_empty(folder.path("data/Alerts")));

  // No answers are set up, because this command must return with nothing but a status text.
  frame->dispatchCommand(cmd::kManageAlerts);
  EXPECT_EQ(frame->components().status_->statusText(), u"Alerts are off in safe mode.");
}

// Enabling an AI client's investigation alert makes it the user's; an alert deleted behind the list's
// back is reported, not counted as deleted.
TEST_F(FrameAlertEditorTest, EnablingAnAiAlertMakesItTheUsersAndAMissingAlertIsNotDeleted) {
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.enabled = false;
    alert.provenance.author = u"ai";
    alert.provenance.roots = {u"root-1"};
    ASSERT_TRUE(store.save(alert));
  }
  makeFrame();
  const AlertDefinition before = frame->components().alerts_->alertStore()->definitions().front();
  // The alert is off already, so this call succeeds without a change of state and must not touch
  // who wrote it.
  ASSERT_TRUE(frame->components().alerts_->setAlertEnabled(before.id, false));
  EXPECT_EQ(frame->components().alerts_->alertStore()->find(before.id)->provenance.author, u"ai")
      << "disabling keeps the author";
  ASSERT_TRUE(frame->components().alerts_->setAlertEnabled(before.id, true));
  const AlertDefinition after = *frame->components().alerts_->alertStore()->find(before.id);
  EXPECT_TRUE(after.enabled);
  EXPECT_TRUE(after.provenance.author.empty());
  EXPECT_TRUE(after.provenance.roots.empty());
  // The earlier copy was taken before both calls, so the disabling that changed nothing did not
  // raise the version, and the enabling raised it once.
  EXPECT_EQ(after.version, before.version + 1);

  std::u16string asked;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* ask = dynamic_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(ask, nullptr);
    // The question is picked out among the dialog's labels by how it begins, and compared whole
    // further down.
    for (QLabel* label : ask->findChildren<QLabel*>())
      if (label->text().startsWith("Delete the alert")) asked = ui::fromQString(label->text());
    QTest::mouseClick(ask->button(1001), Qt::LeftButton);
  }});
  // No alert has this id. The question is still asked, with the id standing where a name would be,
  // and only after the confirmation does the call return false.
  EXPECT_FALSE(frame->components().alerts_->deleteAlert(frame.get(), u"a00000000000dead"));
  EXPECT_EQ(asked, u"Delete the alert \"a00000000000dead\"?");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The alert could not be deleted: The alert no longer exists");
}

TEST_F(FrameAlertEditorTest, TheToolbarButtonAndTheFieldMenuOpenTheEditor) {
  makeFrame();
  const ToolbarButtons& buttons = frame->findChild<CTopChrome*>()->buttons();
  const auto addAlert = std::find_if(buttons.begin(), buttons.end(), [](const ToolbarButton& button) {
    return button.command == cmd::kAddAlert;
  });
  ASSERT_NE(addAlert, buttons.end());
  // Enabled because makeFrame() has opened a log and it is the active tab.
  EXPECT_TRUE(addAlert->enabled);

  bool fieldChecked = false;
  std::u16string watchFor;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    CAlertEditorDlg& dlg = editor(dialog);
    fieldChecked = dlg.fieldBox()->isChecked();
    watchFor = ui::fromQString(dlg.watchForBox()->text());
    dlg.reject();
  }});
  // The field menu of the Inspector's record field, as a right click opens it.
  ASSERT_NE(test::panelOf<CInspectorPanel>(*frame), nullptr);
  CInspectorView* inspector = test::panelOf<CInspectorPanel>(*frame)->view();
  ASSERT_NE(inspector, nullptr);
  // The test calls this callback itself in place of a click, so it must have been connected by the
  // window.
  ASSERT_TRUE(inspector->onFieldAction);
  InspectorRow field;
  field.label = u"level";
  field.value = u"ERROR";
  field.isField = true;
  // The label and the value are joined into one condition, "level" and "ERROR" becoming "level =
  // ERROR", and the editor opens in field mode.
  inspector->onFieldAction(FieldAction::AlertFromFieldValue, field);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(fieldChecked);
  EXPECT_EQ(watchFor, u"level = ERROR");
  EXPECT_TRUE(frame->components().alerts_->alertStore()->entries().empty())
      << "a cancelled editor saves nothing";
}

}  // namespace
}  // namespace qv::app
