// The Go To dialog's window over its model: the choice it opens on, the box and hint a choice fills,
// an error shown in the hint (and in the error colour) until the box is edited, and the result of Go.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/gotodialog/CGoToDlg.h"
#include "support/window/PaintedColor.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

GoToDialogState smallFile() {
  GoToDialogState state;
  state.caretLine = 12;
  state.lineCount = 40;
  state.caretOffset = 300;
  state.dataSize = 1'048'576;
  state.timeDescription = u"No record of this file has a date and a time.";
  return state;
}

TEST(CGoToDlgTest, OpensOnTheChoiceTheViewSuggests) {
  struct Case {
    bool preferOffset;
    bool startWithTime;
    GoToChoice choice;
    QString box;
    QString title;
  };
  const Case cases[] = {
      {false, false, GoToChoice::line, QStringLiteral("12"), QStringLiteral("Go To")},
      {true, false, GoToChoice::offset, QStringLiteral("300"), QStringLiteral("Go To")},
      {false, true, GoToChoice::time, QString(), QStringLiteral("Go To Time")},
  };
  for (const Case& c : cases) {
    GoToDialogState state = smallFile();
    state.preferOffset = c.preferOffset;
    state.startWithTime = c.startWithTime;
    CGoToDlg dialog(state, nullptr);
    EXPECT_TRUE(dialog.choiceButton(c.choice)->isChecked());
    EXPECT_EQ(dialog.box()->text(), c.box);
    EXPECT_EQ(dialog.windowTitle(), c.title);
    // Without record times a date and time cannot be gone to.
    EXPECT_EQ(dialog.goButton()->isEnabled(), c.choice != GoToChoice::time);
  }
}

TEST(CGoToDlgTest, ABadInputShowsTheErrorUntilTheBoxIsEdited) {
  CGoToDlg dialog(smallFile(), nullptr);
  dialog.resize(420, 200);
  dialog.show();
  const QString hint = dialog.hintLine()->text();
  EXPECT_EQ(hint, QStringLiteral("1 - 40."));

  dialog.box()->setText(QStringLiteral("41"));
  QTest::mouseClick(dialog.goButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.result().has_value());
  EXPECT_EQ(dialog.hintLine()->text(), QStringLiteral("\u26A0 Line number must be between 1 and 40."));
  EXPECT_TRUE(test::paintsColor(*dialog.hintLine(), ui::currentTheme().error));

  QTest::keyClick(dialog.box(), Qt::Key_Backspace);
  EXPECT_EQ(dialog.hintLine()->text(), hint);
  EXPECT_FALSE(test::paintsColor(*dialog.hintLine(), ui::currentTheme().error));
}

TEST(CGoToDlgTest, GoAcceptsAnOffsetWithAUnit) {
  CGoToDlg dialog(smallFile(), nullptr);
  dialog.show();
  QTest::mouseClick(dialog.choiceButton(GoToChoice::offset), Qt::LeftButton);
  EXPECT_EQ(dialog.box()->text(), QStringLiteral("300"));
  EXPECT_TRUE(dialog.hintLine()->text().startsWith(QStringLiteral("0 - 1,048,576 bytes.")));
  dialog.box()->setText(QStringLiteral("64KB"));
  QTest::mouseClick(dialog.goButton(), Qt::LeftButton);
  ASSERT_TRUE(dialog.result().has_value());
  EXPECT_TRUE(dialog.result()->isOffset);
  EXPECT_EQ(dialog.result()->value, 65'536u);
  EXPECT_EQ(dialog.result(), std::optional<GoToResult>(GoToResult{true, false, 65'536, {}}));
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace qv::app
