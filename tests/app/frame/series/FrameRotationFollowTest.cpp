// A tab's rotation follow mode: the two commands set it with their status texts and check marks, the
// Inspector's Policy row offers both as a menu, and a rotation by rename follows the renamed original
// in one mode and the new file under the name in the other.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/livesources/ISourceWatches.h"
#include "app/menus/MainMenu.h"
#include "app/status/StatusComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "core/text/utf/Utf.h"
#include "documents/inspector/InspectorModel.h"
#include "documents/session/DocumentSession.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Drives a real window through a tab's rotation and refresh modes and checks each result where a
// user would see it. The helpers open a log, read the Inspector's rows from its model, and ask the
// window to fill in a popup's check marks or open its menu. Tests read the mode back from the
// session, the status text and the Inspector, so that these must agree. A tab has to be open
// before the check marks are read, and the Inspector before its rows are. File changes are noticed
// later, so those tests wait on a condition instead of reading at once.
class FrameRotationFollowTest : public test::OpenFrameFixture {
 protected:
  DocumentSession* openLog(const std::string& name, const std::string& text) {
    openLogInFrame(name, text);
    return frame->activeDocument();
  }

  // The value of the Inspector's row "Rotation", empty when it shows none.
  std::u16string inspectorRotation() {
    // Reads the model afresh on each call, so a value taken after a command shows that command's
    // effect. The Inspector must already be open, because the panel pointer is used unchecked.
    for (const InspectorSection& section : test::panelOf<CInspectorPanel>(*frame)->view()->model().sections)
      for (const InspectorRow& row : section.rows)
        if (row.label == u"Rotation") return row.value;
    // With no such row the result is an empty string, so a comparison with an expected value fails
    // cleanly.
    return {};
  }

  // The two items' check marks as a popup holding them shows them.
  std::pair<bool, bool> followChecks() {
    QMenu popup;
    // The window recognises an item by the command id in its data, not by its text, so plain texts
    // are enough here.
    popup.addAction(QStringLiteral("pathname"))->setData(std::uint32_t{cmd::kFollowPathname});
    popup.addAction(QStringLiteral("original"))->setData(std::uint32_t{cmd::kFollowOriginalFile});
    // Has the window set the enabled and checked states, as it does for a menu about to be shown.
    frame->OnInitMenuPopup(&popup);
    EXPECT_TRUE(popup.actions()[0]->isEnabled());
    // The pair is (pathname, original), in the order the items were added; exactly one should be
    // true while a tab is open.
    return {popup.actions()[0]->isChecked(), popup.actions()[1]->isChecked()};
  }

  // What the Inspector's follow menu showed when it opened; `key` then chooses an item by its mnemonic.
  struct FollowMenuSeen {
    std::vector<std::pair<std::uint32_t, QString>> items;
    std::vector<bool> checked;
    std::vector<bool> enabled;
    QImage image;
  };
  FollowMenuSeen openFollowMenuAndPress(Qt::Key key) {
    FollowMenuSeen seen;
    // Set before the action below, because the menu is opened, read and answered before that call
    // returns. That is also why the callback may fill a local by reference.
    ui::test::whenMenuOpens([&seen, key](QMenu& menu) {
      for (const QAction* action : menu.actions()) {
        seen.items.emplace_back(commandIdOf(action), action->text());
        seen.checked.push_back(action->isChecked());
        seen.enabled.push_back(action->isEnabled());
      }
      // The picture is taken before the key press, since choosing an item closes the menu.
      seen.image = menu.grab().toImage();
      QTest::keyClick(&menu, key);
    });
    // Goes in through the row's own action, the way a click on its link would; the point only says
    // where the menu appears.
    test::panelOf<CInspectorPanel>(*frame)->view()->onAction(InspectorAction::RotationPolicy,
                                                             frame->mapToGlobal(QPoint(80, 80)));
    return seen;
  }
};

// Starts with no tab, where the command is disabled and must leave the status text alone even when
// dispatched directly. Then it switches to the original file and back, so each mode is reached by
// a command and not just by default.
TEST_F(FrameRotationFollowTest, TheCommandsSetTheModeWithTheirTextAndCheckMark) {
  {
    QMenu popup;
    popup.addAction(QStringLiteral("original"))->setData(std::uint32_t{cmd::kFollowOriginalFile});
    frame->OnInitMenuPopup(&popup);
    EXPECT_FALSE(popup.actions()[0]->isEnabled());  // no tab
    // Kept for comparison, because the text shown with no tab is not fixed by this test.
    const std::u16string before = frame->components().status_->statusText();
    frame->dispatchCommand(cmd::kFollowOriginalFile);
    EXPECT_EQ(frame->components().status_->statusText(), before);
  }
  DocumentSession* session = openLog("modes.log", "one\ntwo\n");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(followChecks(), std::make_pair(true, false));  // the default policy follows the name

  frame->dispatchCommand(cmd::kInspector);
  // Stops the test here if the panel did not open, as the row lookups below would use a null
  // pointer.
  ASSERT_NE(test::panelOf<CInspectorPanel>(*frame), nullptr);
  EXPECT_EQ(inspectorRotation(), u"Follow pathname");

  frame->dispatchCommand(cmd::kFollowOriginalFile);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Rotation: following the original file (renamed files are followed)");
  EXPECT_EQ(session->follow().rotationFollowMode(), DocumentFollower::kFollowOriginalFile);
  EXPECT_EQ(followChecks(), std::make_pair(false, true));
  EXPECT_EQ(inspectorRotation(), u"Follow original file");

  frame->dispatchCommand(cmd::kFollowPathname);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Rotation: following the pathname (a new file under the same name is followed)");
  EXPECT_EQ(session->follow().rotationFollowMode(), DocumentFollower::kFollowPathname);
  EXPECT_EQ(followChecks(), std::make_pair(true, false));
}

// Opens the menu twice: the first choice changes the mode, and the second opening must show the
// check mark on the item chosen before.
TEST_F(FrameRotationFollowTest, TheInspectorsPolicyRowOffersBothModesCheckedAndChoosesOne) {
  DocumentSession* session = openLog("policy.log", "one\ntwo\n");
  ASSERT_NE(session, nullptr);
  frame->dispatchCommand(cmd::kInspector);
  ASSERT_NE(test::panelOf<CInspectorPanel>(*frame), nullptr);
  // The letter after each & is the item's mnemonic: P picks the pathname and F the original file,
  // which is what the two key presses below rely on.
  const std::vector<std::pair<std::uint32_t, QString>> items = {
      {cmd::kFollowPathname, QStringLiteral("Follow the &pathname (tail -F)")},
      {cmd::kFollowOriginalFile, QStringLiteral("Follow the original &file (tail -f)")},
  };

  const FollowMenuSeen first = openFollowMenuAndPress(Qt::Key_F);
  EXPECT_EQ(first.items, items);
  EXPECT_EQ(first.checked, (std::vector<bool>{true, false}));
  EXPECT_EQ(first.enabled, (std::vector<bool>{true, true}));
  EXPECT_EQ(session->follow().rotationFollowMode(), DocumentFollower::kFollowOriginalFile);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Rotation: following the original file (renamed files are followed)");
  EXPECT_EQ(inspectorRotation(), u"Follow original file");

  const FollowMenuSeen second = openFollowMenuAndPress(Qt::Key_P);
  EXPECT_EQ(second.items, items);
  // Recorded before P was pressed, so it still shows the mode that F chose.
  EXPECT_EQ(second.checked, (std::vector<bool>{false, true}));
  EXPECT_EQ(session->follow().rotationFollowMode(), DocumentFollower::kFollowPathname);
  // The check mark drawn moved with the mode.
  ASSERT_FALSE(first.image.isNull());
  // Equal sizes mean the layout stayed the same, so the difference found next comes from what is
  // drawn inside it.
  EXPECT_EQ(first.image.size(), second.image.size());
  EXPECT_NE(first.image, second.image);
}

TEST_F(FrameRotationFollowTest, ARenameRotationFollowsTheOriginalOrTheNewFileByTheMode) {
  DocumentSession* session = openLog("app.log", "first line\n");
  const std::string path = folder.path("app.log");
  ASSERT_NE(session, nullptr);
  // Taken now so that the end of the test can ask about the same document after it has moved to
  // another file.
  const std::uint32_t id = frame->activeView()->documentId;
  const FileIdentity original = session->identity();
  // Set before the rename; under the default mode the tab would go to the new file instead.
  frame->dispatchCommand(cmd::kFollowOriginalFile);

  // Renamed away, a new file under the name: the tab stays on the original and sees it grow there.
  ASSERT_EQ(std::rename(path.c_str(), folder.path("app.log.1").c_str()), 0);
  folder.write("app.log", "a new file under the name\n");
  std::ofstream(folder.path("app.log.1"), std::ios::binary | std::ios::app) << "second line\n";
  // 11 bytes of "first line" plus 12 of "second line", newlines included, make 23. The new file
  // under the name has 26, so the size also tells which file the tab reads.
  EXPECT_TRUE(test::waitForQtCondition([&] { return session->size() == 23; }));
  EXPECT_EQ(session->identity(), original);
  EXPECT_EQ(session->liveStatus(), LiveStatus::Live);
  std::ofstream(folder.path("app.log.1"), std::ios::binary | std::ios::app) << "third line\n";
  // 23 plus the 11 bytes of "third line". A second append shows that the tab keeps following the
  // renamed file, and did not merely catch up once.
  EXPECT_TRUE(test::waitForQtCondition([&] { return session->size() == 34; }));

  // Following the pathname again, the tab moves to the file under the name.
  frame->dispatchCommand(cmd::kFollowPathname);
  EXPECT_TRUE(test::waitForQtCondition([&] { return session->identity() != original; }));
  // A changed identity alone could be any file, so it is compared with the one now found on disk
  // under the name.
  EXPECT_EQ(session->identity(), fileIdentityOf(utf8ToUtf16(path)).identity);
  // The whole length of the new file's text; nothing of the 34 bytes of the original is counted
  // in.
  EXPECT_EQ(session->size(), 26u);
  // The document must still have a watch after the move, or later growth of the new file could go
  // unnoticed.
  EXPECT_TRUE(test::peerOf<ISourceWatches>(*frame).watchKeyOf(id).has_value());
}

// The Inspector's Refresh row: its link opens the refresh menu with the document's mode
// checked, and an interval chosen under Poll becomes the mode the row then shows.
TEST_F(FrameRotationFollowTest, TheInspectorsRefreshRowChangesHowTheFileIsChecked) {
  DocumentSession* session = openLog("refresh.log", "one\ntwo\n");
  ASSERT_NE(session, nullptr);
  frame->dispatchCommand(cmd::kInspector);
  ASSERT_NE(test::panelOf<CInspectorPanel>(*frame), nullptr);
  CInspectorView* view = test::panelOf<CInspectorPanel>(*frame)->view();
  // Searches the current model on every call, so the waits below can see the row change.
  const auto refreshValue = [&] {
    for (const InspectorSection& section : view->model().sections)
      for (const InspectorRow& row : section.rows)
        if (row.label == u"Refresh") return row.value;
    return std::u16string();
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return refreshValue() == u"Auto"; })) << toUtf8(refreshValue());
  // The row is a link to the refresh menu.
  bool linked = false;
  // Label and action must match on the same row; a link elsewhere in the panel does not count.
  for (const InspectorSection& section : view->model().sections)
    for (const InspectorRow& row : section.rows)
      linked = linked || (row.label == u"Refresh" && row.action == InspectorAction::RefreshMode);
  ASSERT_TRUE(linked);
  std::vector<std::pair<QString, bool>> seen;
  QStringList underPoll;
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      // Recorded before any submenu is opened, so the check marks are those from before the
      // choice.
      seen.emplace_back(action->text(), action->isChecked());
      if (action->menu() == nullptr) continue;
      // Opened with the keyboard, then "Every 1 s" chosen.
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Right);
      QAction* chosen = nullptr;
      for (QAction* every : action->menu()->actions()) {
        // A checked interval gets " *" added. The plain texts expected below for the first and
        // last entries therefore also prove that neither is checked while the mode is Auto.
        underPoll << every->text() + (every->isChecked() ? QStringLiteral(" *") : QString());
        if (every->text() == QStringLiteral("Every 1 s")) chosen = every;
      }
      if (chosen != nullptr) {
        action->menu()->setActiveAction(chosen);
        QTest::keyClick(action->menu(), Qt::Key_Return);
        // The choice ends the menu, so the loop stops here. Poll is the last of the three expected
        // entries, so none is missed.
        return;
      }
      // Reached only if "Every 1 s" is not offered; closing the menu lets the test go on and fail
      // instead of waiting on an open menu.
      menu.close();
    }
  });
  view->onAction(InspectorAction::RefreshMode, frame->mapToGlobal(QPoint(80, 80)));
  const std::vector<std::pair<QString, bool>> expected = {
      {QStringLiteral("&Auto - notifications; network files also checked, faster after a change"), true},
      {QStringLiteral("&Event - notifications only"), false},
      {QStringLiteral("&Poll - check at a fixed interval"), false}};
  EXPECT_EQ(seen, expected);
  // Asserted before the ends are read, because front() and back() need a list that is not empty.
  ASSERT_EQ(underPoll.size(), 14);
  EXPECT_EQ(underPoll.front(), QStringLiteral("Every 500 ms"));
  EXPECT_EQ(underPoll.back(), QStringLiteral("Every 1 h"));
  EXPECT_TRUE(test::waitForQtCondition([&] { return refreshValue() == u"Poll every 1 s"; }))
      << toUtf8(refreshValue());
}

}  // namespace
}  // namespace qv::app
