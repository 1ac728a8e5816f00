// Tools > Regular Expression Tester in the real main frame: the item is enabled, opens the tester over
// the window, and a second opening shows the first one's pattern and sample again.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"

namespace qv::app {
namespace {

bool waitForRowsOf(const CRegexWorkbenchDlg& dialog, int rows) {
  return test::waitForQtCondition([&] { return dialog.matchList()->topLevelItemCount() == rows; });
}

class RegexWorkbenchFrameTest : public test::OpenFrameFixture {
 protected:
  // Triggers the menu item and runs `use` on the tester once it is shown modally; false when it never is.
  bool openFromMenu(const std::function<void(CRegexWorkbenchDlg&)>& use) {
    QAction* item = test::openedMenuItem(*frame->menuBar(), cmd::kRegexWorkbench);
    if (item == nullptr || !item->isEnabled()) return false;
    bool shown = false;
    std::function<void()> poll;
    poll = [&] {
      auto* dialog = qobject_cast<CRegexWorkbenchDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        QTimer::singleShot(10, poll);
        return;
      }
      shown = true;
      EXPECT_EQ(dialog->parentWidget(), frame.get());
      use(*dialog);
      QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    };
    QTimer::singleShot(0, poll);
    // What a click on the item makes the bar say.
    Q_EMIT frame->menuBar()->triggered(item);
    return shown;
  }
};

TEST_F(RegexWorkbenchFrameTest, ToolsMenuOpensTheTesterAndItRemembersTheLastInputs) {
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kRegexWorkbench));
  ASSERT_TRUE(openFromMenu([](CRegexWorkbenchDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Regular Expression Tester"));
    EXPECT_TRUE(test::waitForQtCondition([&] { return dialog.patternBox()->hasFocus(); }));
    // Whatever an earlier tester left is replaced.
    QTest::keyClick(dialog.sampleBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.sampleBox(), QStringLiteral("user=ann id=7"));
    QTest::keyClick(dialog.patternBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.patternBox(), QStringLiteral("(\\w+)=(\\w+)"));
    EXPECT_TRUE(waitForRowsOf(dialog, 2));
    EXPECT_EQ(dialog.matchList()->topLevelItem(1)->text(3), QStringLiteral("1=id  \u00B7  2=7"));
  }));
  ASSERT_TRUE(openFromMenu([](CRegexWorkbenchDlg& dialog) {
    EXPECT_EQ(dialog.patternBox()->text(), QStringLiteral("(\\w+)=(\\w+)"));
    EXPECT_EQ(dialog.sampleBox()->toPlainText(), QStringLiteral("user=ann id=7"));
    EXPECT_EQ(dialog.matchList()->topLevelItemCount(), 2);
  }));
}

// The tester as the Tools menu opens it: its six targets in order, each with its note; it never shrinks
// below its first size, and when it grows "Match" and "Groups" share the list's new width.
TEST_F(RegexWorkbenchFrameTest, TheTestersTargetsNotesAndColumnsAsItIsResized) {
  ASSERT_TRUE(openFromMenu([](CRegexWorkbenchDlg& dialog) {
    QComboBox* target = dialog.targetList();
    const QStringList expected = {"Search - a line",         "Search - the whole record",
                                  "Alert - a line",          "Alert - the whole record",
                                  "AI Data Protection rule", "Custom format (ECMAScript)"};
    QStringList shown;
    for (int i = 0; i < target->count(); ++i) shown << target->itemText(i);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(target->currentIndex(), 0);
    EXPECT_TRUE(target->isEnabled());
    EXPECT_EQ(dialog.useButton()->isVisible(), false);
    EXPECT_TRUE(dialog.noteLine()->text().startsWith(QStringLiteral("Each line is tested on its own")));

    // The last target by the keyboard: the custom formats' note, and "Match case" plays no part.
    target->setFocus();
    while (target->currentIndex() < 5) QTest::keyClick(target, Qt::Key_Down);
    ASSERT_TRUE(test::waitForQtCondition([&] { return !dialog.matchCaseBox()->isEnabled(); }));
    EXPECT_TRUE(dialog.noteLine()->text().startsWith(
        QStringLiteral("Custom formats use ECMAScript regular expressions, not Varnek Regex v1")));
    while (target->currentIndex() > 0) QTest::keyClick(target, Qt::Key_Up);
    ASSERT_TRUE(test::waitForQtCondition([&] { return dialog.matchCaseBox()->isEnabled(); }));

    const QSize first = dialog.size();
    EXPECT_EQ(dialog.minimumSize(), first);
    dialog.resize(first.width() / 2, first.height() / 2);
    EXPECT_EQ(dialog.size(), first);
    dialog.resize(first.width() + 300, first.height() + 200);
    ASSERT_TRUE(test::waitForQtCondition([&] { return dialog.size().width() == first.width() + 300; }));
    QCoreApplication::processEvents();
    QTreeWidget* list = dialog.matchList();
    const int match = list->columnWidth(2);
    const int groups = list->header()->sectionSize(3);
    EXPECT_LE(match, groups);
    EXPECT_LE(groups - match, 1);
    EXPECT_NEAR(list->columnWidth(0) + list->columnWidth(1) + match + groups, list->viewport()->width(), 1);
  }));
}

// "Match" and "Groups" share what "#" and "Where" leave, "Match" the smaller half: a long match is
// shown whole.
TEST_F(RegexWorkbenchFrameTest, TheMatchColumnSharesTheListsRoomWithGroups) {
  ASSERT_TRUE(openFromMenu([](CRegexWorkbenchDlg& dialog) {
    QTest::keyClick(dialog.sampleBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.sampleBox(), QStringLiteral("GET request=/api/v1/orders/9 ok"));
    QTest::keyClick(dialog.patternBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.patternBox(), QStringLiteral("request=\\S+"));
    ASSERT_TRUE(waitForRowsOf(dialog, 1));
    QTreeWidget& list = *dialog.matchList();
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("request=/api/v1/orders/9"));
    const int match = list.columnWidth(2);
    EXPECT_GE(match, static_cast<const QAbstractItemView&>(list).sizeHintForColumn(2));
    EXPECT_LE(match, list.columnWidth(3));
    EXPECT_NEAR(list.columnWidth(0) + list.columnWidth(1) + match + list.columnWidth(3),
                list.viewport()->width(), 1);
    const std::vector<std::string> cut = test::cutColumnsBesideSpare(list, *list.header());
    EXPECT_TRUE(cut.empty()) << cut.front();
  }));
}

}  // namespace
}  // namespace qv::app
