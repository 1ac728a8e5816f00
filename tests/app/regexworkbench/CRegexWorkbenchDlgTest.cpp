// The tester's window as a user drives it with the keyboard: typing a pattern over a sample lists the
// matches with their groups after the retest delay, a catastrophic pattern ends with the engine's limit
// note, selecting a match selects it in the sample, and "Use Expression" gives the pattern back.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Waits past the retest delay for the list to show `rows` rows.
bool waitForRows(const CRegexWorkbenchDlg& dialog, int rows) {
  return test::waitForQtCondition([&] { return dialog.matchList()->topLevelItemCount() == rows; });
}

TEST(CRegexWorkbenchDlgTest, TypedPatternListsMatchesWithTheirGroups) {
  RegexWorkbenchRequest request;
  request.sample = u"GET /orders/17 200\nPOST /users/5 404";
  request.pattern = u"x";
  CRegexWorkbenchDlg dialog(request, nullptr);
  dialog.show();
  dialog.patternBox()->setFocus();
  dialog.patternBox()->clear();
  QTest::keyClicks(dialog.patternBox(), QStringLiteral("/(?<kind>[a-z]+)/(\\d+) (\\d)"));
  ASSERT_TRUE(waitForRows(dialog, 2));
  const QTreeWidgetItem* first = dialog.matchList()->topLevelItem(0);
  EXPECT_EQ(first->text(0), QStringLiteral("1"));
  EXPECT_EQ(first->text(1), QStringLiteral("line 1, 5-16"));
  EXPECT_EQ(first->text(2), QStringLiteral("/orders/17 2"));
  EXPECT_EQ(first->text(3), QStringLiteral("kind=orders  \u00B7  2=17  \u00B7  3=2"));
  EXPECT_TRUE(
      dialog.statusLine()->text().startsWith(QStringLiteral("Valid - 2 matches on 2 lines, 3 groups. ")));
  EXPECT_TRUE(dialog.useButton()->isHidden());

  // Selecting the second match selects it in the sample.
  dialog.matchList()->setFocus();
  QTest::keyClick(dialog.matchList(), Qt::Key_Home);
  QTest::keyClick(dialog.matchList(), Qt::Key_Down);
  EXPECT_EQ(dialog.sampleBox()->textCursor().selectedText(), QStringLiteral("/users/5 4"));

  // A pattern broken by a key stroke is reported in the error colour.
  QTest::keyClick(dialog.patternBox(), Qt::Key_ParenLeft);
  ASSERT_TRUE(waitForRows(dialog, 0));
  EXPECT_TRUE(dialog.statusLine()->text().startsWith(QStringLiteral("Invalid: ")));
  EXPECT_EQ(dialog.statusLine()->palette().color(QPalette::WindowText), ui::currentTheme().error);
}

TEST(CRegexWorkbenchDlgTest, ACatastrophicPatternShowsTheLimitErrorInsteadOfHanging) {
  RegexWorkbenchRequest request;
  request.sample = ui::fromQString(QString(50, QLatin1Char('a')) + QStringLiteral("b\naaa"));
  request.pattern = u"z";
  CRegexWorkbenchDlg dialog(request, nullptr);
  dialog.show();
  dialog.patternBox()->clear();
  QTest::keyClicks(dialog.patternBox(), QStringLiteral("(a+)+$"));
  ASSERT_TRUE(waitForRows(dialog, 1));
  const QString status = dialog.statusLine()->text();
  EXPECT_TRUE(status.contains(
      QStringLiteral("Regex complexity limit exceeded on a line - simplify the pattern (line 1;")))
      << status.toStdString();
  EXPECT_EQ(dialog.matchList()->topLevelItem(0)->text(1), QStringLiteral("line 2, 1-3"));
}

TEST(CRegexWorkbenchDlgTest, UseExpressionGivesThePatternBackOnlyWhenOffered) {
  RegexWorkbenchRequest request;
  request.offerUse = true;
  request.pattern = u"err";
  request.sample = u"error";
  request.target = RegexTestTarget::searchRecord;
  request.lockTarget = true;
  CRegexWorkbenchDlg dialog(request, nullptr);
  dialog.show();
  EXPECT_FALSE(dialog.targetList()->isEnabled());
  EXPECT_EQ(dialog.targetList()->currentIndex(), 1);
  EXPECT_TRUE(dialog.useButton()->isEnabled());
  QTest::keyClick(dialog.patternBox(), Qt::Key_End);
  QTest::keyClicks(dialog.patternBox(), QStringLiteral("or"));
  QTest::mouseClick(dialog.matchCaseBox(), Qt::LeftButton);
  QTest::mouseClick(dialog.useButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result().pattern, u"error");
  EXPECT_TRUE(dialog.result().matchCase);
  EXPECT_TRUE(dialog.result().taken);

  // An empty pattern cannot be used and is not a problem.
  CRegexWorkbenchDlg empty(request, nullptr);
  empty.patternBox()->clear();
  empty.fillResults();
  EXPECT_FALSE(empty.useButton()->isEnabled());
  EXPECT_NE(empty.statusLine()->palette().color(QPalette::WindowText), ui::currentTheme().error);
}

TEST(CRegexWorkbenchDlgTest, RuleFieldsShowOnlyForAProtectionRuleAndCaseNotForCustomFormats) {
  RegexWorkbenchRequest request;
  request.pattern = u"token=(?<secret>\\w+)";
  request.sample = u"token=hunter2 done";
  CRegexWorkbenchDlg dialog(request, nullptr);
  dialog.show();
  EXPECT_TRUE(dialog.replacementBox()->isHidden());
  dialog.targetList()->setCurrentIndex(static_cast<int>(RegexTestTarget::protectionRule));
  dialog.fillResults();
  EXPECT_FALSE(dialog.replacementBox()->isHidden());
  EXPECT_FALSE(dialog.previewBox()->isHidden());
  const QString preview = dialog.previewBox()->toPlainText();
  EXPECT_FALSE(preview.contains(QStringLiteral("hunter2"))) << preview.toStdString();
  EXPECT_TRUE(preview.contains(QStringLiteral("done"))) << preview.toStdString();
  dialog.targetList()->setCurrentIndex(static_cast<int>(RegexTestTarget::customFormat));
  dialog.fillResults();
  EXPECT_TRUE(dialog.replacementBox()->isHidden());
  EXPECT_FALSE(dialog.matchCaseBox()->isEnabled());
}

}  // namespace
}  // namespace qv::app
