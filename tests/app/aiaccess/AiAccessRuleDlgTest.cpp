// The "AI Access" dialog: a broad folder needs the confirmation before an Allow can be confirmed, an
// Exclude never does, and masks that cannot be used keep OK disabled.

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/aiaccess/AiAccessRuleDlg.h"
#include "support/window/ModalAnswers.h"

namespace qv::app {
namespace {

// Runs the rule dialog with an answer prepared beforehand: runAiAccessRuleDlg shows the dialog,
// the prepared function works its controls and clicks OK, and only then are the fields of the
// returned rule checked. Buttons are found by their full text, including the ampersand that marks
// the shortcut key, and a text that no button has gives null. The steps in the function build on
// one another, as each starts from the state the previous one left in the dialog.
QAbstractButton* buttonTitled(QWidget& dialog, const QString& text) {
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

TEST(AiAccessRuleDlgTest, BroadAccessNeedsTheConfirmationAndMasksMustParse) {
  AiAccessRule rule;
  rule.path = u"/";
  // The steps below touch neither the id nor the label, so both must come back as they went in.
  rule.id = u"root-7";
  rule.label = u"kept";
  std::optional<AiAccessRule> edited;
  test::ModalAnswers answers({[](QWidget& dialog) {
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QAbstractButton* understand = buttonTitled(dialog, QStringLiteral("I &understand - allow it anyway"));
    ASSERT_NE(understand, nullptr);
    EXPECT_TRUE(understand->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    understand->click();
    EXPECT_TRUE(ok->isEnabled());
    // The second click takes the confirmation back. OK would otherwise stay enabled because of it,
    // and the check after choosing Exclude would prove nothing.
    understand->click();
    buttonTitled(dialog, QStringLiteral("E&xclude from AI access (deny)"))->click();
    EXPECT_TRUE(ok->isEnabled());  // an exclusion needs no confirmation
    EXPECT_FALSE(understand->isEnabled());

    buttonTitled(dialog, QStringLiteral("Only files &matching:"))->click();
    QLineEdit* masks = nullptr;
    // The box for the masks is recognised by being editable. If there are several such boxes the
    // last one found is used, so another editable box in the dialog could be taken for it.
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
      if (!edit->isReadOnly()) masks = edit;
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(masks->text(), QStringLiteral("*.log; *.txt"));
    // A range in brackets is not a mask the dialog accepts, so OK goes off until the text is
    // replaced.
    masks->setText(QStringLiteral("u_ex[5-8].log"));
    EXPECT_FALSE(ok->isEnabled());
    // Commas and semicolons both separate masks, and masks that differ only in case count as one
    // with the first spelling kept: these three come back as *.log and app?.txt.
    masks->setText(QStringLiteral("*.log, *.LOG; app?.txt"));
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  }});
  edited = runAiAccessRuleDlg(nullptr, rule, u"/ is a whole drive", u"AI access is on.");
  EXPECT_EQ(answers.unanswered(), 0u);
  ASSERT_TRUE(edited);
  EXPECT_TRUE(edited->deny);
  EXPECT_EQ(edited->kind, AiAccessRule::Kind::Filter);
  EXPECT_EQ(edited->masks, (std::vector<std::u16string>{u"*.log", u"app?.txt"}));
  EXPECT_EQ(edited->id, u"root-7");
  EXPECT_EQ(edited->label, u"kept");
  EXPECT_EQ(edited->path, u"/");
}

}  // namespace
}  // namespace qv::app
