// The New Linked Window dialog: the choice it opens on, what it enables, and what it gives back.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ShownFrame.h"
#include "app/linkedwindows/CLinkedWindowDlg.h"
#include "app/status/StatusComponent.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

// The third argument is the index of the current tab in the list, the last one the choice the
// dialog is asked to open on.
TEST(LinkedWindowDlg, OpensOnAChoiceTheTabsAllowAndEnablesOnlyWhatCanOpen) {
  // With no tabs, the asked-for choice 1 cannot be met, so button 0 is checked instead, and the
  // positions box is disabled although its flag is passed as true.
  CLinkedWindowDlg empty(nullptr, {}, std::nullopt, LinkedWindowChoice{1, {}, true});
  EXPECT_TRUE(empty.choiceButton(0)->isChecked());
  EXPECT_FALSE(empty.choiceButton(1)->isEnabled());
  EXPECT_FALSE(empty.choiceButton(2)->isEnabled());
  EXPECT_EQ(empty.choiceButton(2)->text(), QStringLiteral("&All open sources (0)"));
  EXPECT_FALSE(empty.sourceList()->isEnabled());
  EXPECT_FALSE(empty.positionsBox()->isEnabled());

  const std::vector<std::u16string> tabs = {u"a.log", u"b&c.log", u"d.log"};
  // Tabs without a current one: choice 1 falls to button 2, all open sources.
  CLinkedWindowDlg noCurrent(nullptr, tabs, std::nullopt, LinkedWindowChoice{1, {}, false});
  EXPECT_TRUE(noCurrent.choiceButton(2)->isChecked());

  CLinkedWindowDlg current(nullptr, tabs, 1, LinkedWindowChoice{1, {}, false});
  EXPECT_TRUE(current.choiceButton(1)->isChecked());
  // Qt takes a single ampersand in a button text as the shortcut mark, so the one in b&c.log has
  // to be doubled to be shown.
  EXPECT_EQ(current.choiceButton(1)->text(), QStringLiteral("&Current source (b&&c.log)"));

  CLinkedWindowDlg choosing(nullptr, tabs, 0, LinkedWindowChoice{2, {}, true});
  // Button 3 needs at least one selected row before the dialog can open a window.
  choosing.choiceButton(3)->click();
  EXPECT_FALSE(choosing.openButton()->isEnabled());
  choosing.choiceButton(2)->click();
  EXPECT_TRUE(choosing.openButton()->isEnabled());
  // Selecting a row checks button 3 by itself. Row 2 is picked before row 0, yet the result lists
  // {0, 2}: list order, not picking order.
  choosing.sourceList()->item(2)->setSelected(true);
  choosing.sourceList()->item(0)->setSelected(true);
  EXPECT_TRUE(choosing.choiceButton(3)->isChecked());
  EXPECT_TRUE(choosing.openButton()->isEnabled());
  const LinkedWindowChoice made = choosing.choice();
  EXPECT_EQ(made.content, 2);
  EXPECT_EQ(made.chosen, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_TRUE(made.copyViewState);
}

TEST(LinkedWindowDlg, AWindowStartedSeparatelyExplainsThatItHasNoLinkedWindows) {
  test::TempFolder folder;
  WindowStartRequest start;
  const std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  // The status text is read right after the key, with no wait, so the shortcut must set it before
  // keyClick returns.
  QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Linked windows belong to the main Varnek - this window was started separately "
            u"(--new-instance, or single instance is off)");
}

}  // namespace
}  // namespace qv::app
