#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/theme/PrepareDialog.h"

namespace qv::ui {
namespace {

// A dialog's labels: one with a mnemonic takes the control after it in the tab order as its buddy,
// skipping labels; one with no control after it shows its text without the mark and a doubled "&" as
// one; a label with a buddy already keeps it.
TEST(LabelMnemonicsTest, ALabelsMnemonicLeadsToTheControlAfterIt) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* name = new QLabel(QStringLiteral("&Name:"), &dialog);
  auto* hint = new QLabel(QStringLiteral("(as the list shows it)"), &dialog);
  auto* nameBox = new QLineEdit(&dialog);
  auto* given = new QLabel(QStringLiteral("&Given:"), &dialog);
  auto* other = new QLineEdit(&dialog);
  auto* check = new QCheckBox(QStringLiteral("&Keep"), &dialog);
  given->setBuddy(other);
  auto* both = new QLabel(QStringLiteral("Tom && Jerry"), &dialog);
  auto* last = new QLabel(QStringLiteral("S&ummary && notes"), &dialog);
  for (QWidget* widget :
       {static_cast<QWidget*>(name), static_cast<QWidget*>(hint), static_cast<QWidget*>(nameBox),
        static_cast<QWidget*>(given), static_cast<QWidget*>(other), static_cast<QWidget*>(check),
        static_cast<QWidget*>(both), static_cast<QWidget*>(last)})
    layout->addWidget(widget);

  prepareDialog(&dialog, false);
  EXPECT_EQ(name->buddy(), nameBox);
  EXPECT_EQ(given->buddy(), other);
  EXPECT_EQ(both->buddy(), nullptr);
  EXPECT_EQ(both->text(), QStringLiteral("Tom & Jerry"));
  EXPECT_EQ(last->buddy(), nullptr);
  EXPECT_EQ(last->text(), QStringLiteral("Summary & notes"));
  EXPECT_FALSE(hasMnemonic(QStringLiteral("Tom && Jerry")));
  EXPECT_TRUE(hasMnemonic(QStringLiteral("A && &B")));
  EXPECT_FALSE(hasMnemonic(QStringLiteral("trailing &")));
}

}  // namespace
}  // namespace qv::ui
