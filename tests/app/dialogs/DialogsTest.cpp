// The small modal dialogs of the window: the text prompt, the text viewer, and the Open dialog as the
// main window's Open command brings it up.

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/commands/CommandIds.h"
#include "app/dialogs/OpenDialog.h"
#include "app/dialogs/TextPromptDlg.h"
#include "app/dialogs/TextViewDlg.h"
#include "app/frame/CMainFrame.h"
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/ModalAnswers.h"
#include "support/OpenFrameFixture.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Answers modal dialogs from inside: each test hands callbacks to ModalAnswers before the call
// that opens the dialog, because that call returns only once the dialog is closed. The callback
// inspects the widgets, types or clicks, and closes the dialog; the test then checks the returned
// text, the clipboard or the opened documents. Buttons are found by their label with its mnemonic
// mark, such as "&Copy", and a label without a match gives null.
QPushButton* buttonNamed(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

TEST(TextPromptDlgTest, TheLimitHoldsForTypingAndOkGivesEvenAnEmptyText) {
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* prompt = qobject_cast<CTextPromptDlg*>(&dialog);
      ASSERT_NE(prompt, nullptr);
      // The initial text has 15 characters and is shown whole although the limit is 10.
      EXPECT_EQ(prompt->editBox()->text(), QStringLiteral("fifteen-chars!!"));
      // Everything is selected, so the first key typed replaces the old text.
      EXPECT_EQ(prompt->editBox()->selectedText(), prompt->editBox()->text());
      // Thirteen keys are sent; the last three, "abc", fall beyond the limit of 10 and are
      // dropped.
      QTest::keyClicks(prompt->editBox(), QStringLiteral("0123456789abc"));
      EXPECT_EQ(prompt->editBox()->text(), QStringLiteral("0123456789"));
      prompt->accept();
    }});
    EXPECT_EQ(promptText(nullptr, u"Name", u"Series name:", u"fifteen-chars!!", 10), u"0123456789");
  }
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* prompt = qobject_cast<CTextPromptDlg*>(&dialog);
      ASSERT_NE(prompt, nullptr);
      prompt->editBox()->clear();
      QTest::keyClick(prompt->editBox(), Qt::Key_Return);
    }});
    // An accepted empty text is a value, unlike the nullopt that Escape gives below; callers can
    // tell clearing from cancelling.
    EXPECT_EQ(promptText(nullptr, u"Name", u"Series name:", u"old", 10), u"");
  }
  test::ModalAnswers answers({[](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }});
  EXPECT_EQ(promptText(nullptr, u"Name", u"Series name:", u"old", 10), std::nullopt);
}

TEST(TextViewDlgTest, CopyTakesTheWholeTextAndTheSelectionIsShown) {
  std::vector<std::u16string> reports;
  // The clipboard host is shared state, and this callback holds a reference to the local
  // `reports`. The reset at the end of the test is needed before that vector goes away.
  ui::clipboardHost().notify = [&](const std::u16string& text, bool) { reports.push_back(text); };
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      buttonNamed(dialog, QStringLiteral("&Copy"))->click();
      EXPECT_TRUE(dialog.isVisible());  // Copy leaves the viewer open
      dialog.close();
    }});
    showTextViewDlg(nullptr, u"Report", u"");
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], u"Nothing to copy - the text is empty.");

  // A known earlier text makes sure the final check sees what Copy wrote.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* text = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("two"));
    buttonNamed(dialog, QStringLiteral("&Copy"))->click();
    dialog.close();
  }});
  // The numbers are start and end, not start and length: 4 to 7 is "two", while a length of 7
  // would select "two thr". Copy still takes the full text.
  showTextViewDlg(nullptr, u"Report", u"one two three", 4, 7);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one two three"));
  ui::clipboardHost() = ui::ClipboardHost{};
}

class OpenDialogFrameTest : public test::OpenFrameFixture {};

TEST_F(OpenDialogFrameTest, OpenShowsTheFileTypesWithAllFilesChosenAndOpensThePicks) {
  const std::string first = folder.write("one.log", "first\n");
  const std::string second = folder.write("two.txt", "second\n");
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(files->nameFilters(), openDialogNameFilters());
    EXPECT_EQ(files->selectedNameFilter(), QStringLiteral("All files (*)"));
    // The bare names typed below are resolved against this folder.
    files->setDirectory(QString::fromStdString(folder.path("")));
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Several picks are typed as quoted names separated by spaces, the form Qt's own file dialog
    // reads.
    name->setText(QStringLiteral("\"one.log\" \"two.txt\""));
    // QFileDialog declares accept as protected; through the base class it can be called, and being
    // virtual it still runs the file dialog's version.
    static_cast<QDialog*>(files)->accept();
  }});
  frame->dispatchCommand(cmd::kOpen);
  // Shows that the dialog did appear and the callback was used; the assertions inside it would
  // otherwise be skipped unnoticed.
  EXPECT_EQ(answers.unanswered(), 0u);
  const std::vector<std::uint32_t> documents = frame->workspace()->fileDocumentIds();
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(frame->workspace()->findEntryById(documents[0])->path(), utf8ToUtf16(first));
  EXPECT_EQ(frame->workspace()->findEntryById(documents[1])->path(), utf8ToUtf16(second));

  // Cancelled: nothing more opens.
  test::ModalAnswers cancel({[](QWidget& dialog) { qobject_cast<QDialog*>(&dialog)->reject(); }});
  frame->dispatchCommand(cmd::kOpen);
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), 2u);
}

}  // namespace
}  // namespace qv::app
