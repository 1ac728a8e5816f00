// The small modal dialogs of the window: the text prompt, the text viewer, and the Open dialog as the
// main window's Open command brings it up; where the window's dialogs open and in which colours.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "app/advancedsearch/CSavedSearchNameDlg.h"
#include "app/commands/CommandIds.h"
#include "app/dialogs/OpenDialog.h"
#include "app/dialogs/TextPromptDlg.h"
#include "app/dialogs/TextViewDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ShownFrame.h"
#include "app/linkedwindows/CLinkedWindowDlg.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Drives the window's modal dialogs as a user would. Opening one blocks the caller until it
// closes, so each test first hands ModalAnswers a handler, which checks the open dialog, works its
// controls and closes it; the test then checks what the call returned or changed. The prompt and
// viewer tests pass no parent, while the two fixtures build a shown main window and reach its
// dialogs through keys, commands or direct calls. Buttons are looked up by their exact text, the
// mnemonic's ampersand included, and a null pointer means that none matched.
QPushButton* dialogButtonNamed(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

TEST(TextPromptDlgTest, TheLimitHoldsForTypingAndOkGivesEvenAnEmptyText) {
  {
    // A failed ASSERT in a handler returns from the lambda alone, not from the test around it.
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* prompt = qobject_cast<CTextPromptDlg*>(&dialog);
      ASSERT_NE(prompt, nullptr);
      EXPECT_EQ(prompt->editBox()->text(), QStringLiteral("fifteen-chars!!"));
      // The 15-character starting text is not cut to the limit of 10, and it is wholly selected,
      // so typing replaces it. Of the 13 characters typed next, the last three are refused.
      EXPECT_EQ(prompt->editBox()->selectedText(), prompt->editBox()->text());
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
      // Return in an emptied box accepts the prompt: the result is an empty string, distinct from
      // the nullopt that Escape gives below.
      QTest::keyClick(prompt->editBox(), Qt::Key_Return);
    }});
    EXPECT_EQ(promptText(nullptr, u"Name", u"Series name:", u"old", 10), u"");
  }
  test::ModalAnswers answers({[](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }});
  EXPECT_EQ(promptText(nullptr, u"Name", u"Series name:", u"old", 10), std::nullopt);
}

TEST(TextViewDlgTest, CopyTakesTheWholeTextAndTheSelectionIsShown) {
  std::vector<std::u16string> reports;
  // The poster is shared state and this lambda holds the local vector by reference, so the test
  // ends by putting a default poster back.
  ui::uiPoster().notify = [&](const std::u16string& text, bool) { reports.push_back(text); };
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      dialogButtonNamed(dialog, QStringLiteral("&Copy"))->click();
      EXPECT_TRUE(dialog.isVisible());  // Copy leaves the viewer open
      dialog.close();
    }});
    showTextViewDlg(nullptr, u"Report", u"");
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], u"Nothing to copy - the text is empty.");

  // A known text goes in first, so that a Copy that did nothing would show in the final check.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* text = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    // The range 4 to 7 excludes its end: in "one two three" it covers characters 4, 5 and 6,
    // "two". Copy still takes the whole text, not this selection.
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("two"));
    dialogButtonNamed(dialog, QStringLiteral("&Copy"))->click();
    dialog.close();
  }});
  showTextViewDlg(nullptr, u"Report", u"one two three", 4, 7);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one two three"));
  ui::uiPoster() = ui::UiPoster{};
}

class OpenDialogFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the frame
    // without checking it again.
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }
  void pressInFrame(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A closed dialog leaves the frame inactive on the offscreen platform: the user clicks it first.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // QTest sends the key straight to the widget it is given, so the focused one is picked, as a
    // real keyboard would; with no focus the frame itself gets it.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : frame.get();
    QTest::keyClick(target, key, modifiers);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  // Declared last, so destroyed first: the frame goes before the folder and start request it was
  // made with.
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(OpenDialogFrameTest, CtrlOShowsTheFileTypesWithAllFilesChosenAndOpensThePicks) {
  const std::string first = folder.write("one.log", "first\n");
  const std::string second = folder.write("two.txt", "second\n");
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(files->nameFilters(), openDialogNameFilters());
    EXPECT_EQ(files->selectedNameFilter(), QStringLiteral("All files (*)"));
    // The names entered below are relative, so the dialog must first stand in the temporary
    // folder.
    files->setDirectory(QString::fromStdString(folder.path("")));
    // This is the object name inside Qt's own widget-based file dialog; a native system dialog has
    // no such child to find.
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Several files go into the one name box, each in quotes and separated by a space.
    name->setText(QStringLiteral("\"one.log\" \"two.txt\""));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call is
    // virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(files)->accept();
  }});
  pressInFrame(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(answers.unanswered(), 0u);
  const std::vector<std::uint32_t> documents = frame->workspace()->fileDocumentIds();
  ASSERT_EQ(documents.size(), 2u);
  // The ids come in the order the names were entered: one.log, then two.txt.
  EXPECT_EQ(frame->workspace()->findEntryById(documents[0])->path(), utf8ToUtf16(first));
  EXPECT_EQ(frame->workspace()->findEntryById(documents[1])->path(), utf8ToUtf16(second));

  // Cancelled: nothing more opens.
  test::ModalAnswers cancel({[](QWidget& dialog) { qobject_cast<QDialog*>(&dialog)->reject(); }});
  pressInFrame(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(cancel.unanswered(), 0u);
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), 2u);
}

// Closing the window while the close action is "ask" brings the message dialog up; Cancel keeps the
// window, Exit with the box ticked exits and remembers the choice.
TEST_F(OpenDialogFrameTest, TheCloseQuestionIsTheMessageDialogWithItsRememberBox) {
  frame->dispatchCommand(40348);  // When Closing the Window: ask
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* ask = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(ask, nullptr);
      EXPECT_EQ(ask->windowTitle(), QStringLiteral("Close Varnek"));
      ASSERT_NE(ask->checkBox(), nullptr);
      // Cancel is the default button, so the preselected answer is the one that keeps the window.
      EXPECT_TRUE(ask->button(ui::kIdCancel)->isDefault());
      QTest::keyClick(ask, Qt::Key_Escape);
    }});
    frame->close();
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_FALSE(frame->exiting());
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* ask = qobject_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(ask, nullptr);
    // The box is ticked before the button is clicked, because the click ends the dialog.
    ask->checkBox()->click();
    ask->button(kCloseExitButton)->click();
  }});
  frame->close();
  EXPECT_TRUE(frame->exiting());
  // With the box ticked, the Exit answer is stored as close action 0, in place of "ask".
  EXPECT_EQ(frame->settings().general.closeAction, 0);
}

}  // namespace
}  // namespace qv::app

namespace qv::app {
namespace {

class DialogPlacementFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Away from the screen's corner, so that a dialog left where the system puts it shows.
    frame = test::makeShownFrame(start, folder, QRect(260, 180, 900, 600));
    ASSERT_NE(frame, nullptr);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

// Each dialog opens centred on the window, in the window's theme.
TEST_F(DialogPlacementFrameTest, DialogsOpenCentredOnTheWindowInItsTheme) {
  test::openFileInFrame(*frame, folder.write("app.log", "first line\nsecond line\n"));
  frame->dispatchCommand(cmd::kThemeDark);
  QCoreApplication::processEvents();
  // Read after the theme command and its pending events are handled. Taking the expected colour
  // from the theme keeps the test independent of the actual shade.
  const QColor dark = ui::currentTheme().window;
  struct Case {
    const char* name;
    // std::function lets lambdas with different captures share one array; what the calls return is
    // ignored, since every dialog is rejected.
    std::function<void()> open;
  };
  const Case cases[] = {
      {"Go To", [&] { frame->dispatchCommand(cmd::kGoToLine); }},
      {"About", [&] { frame->dispatchCommand(cmd::kAbout); }},
      {"Format Resolution", [&] { frame->dispatchCommand(cmd::kExplainFormatResolution); }},
      {"Regular Expression Tester", [&] { frame->dispatchCommand(cmd::kRegexWorkbench); }},
      {"File SHA-256", [&] { frame->dispatchCommand(40873); }},
      {"New Linked Window", [&] { askLinkedWindowContent(frame.get(), {u"app.log"}, 0, {}); }},
      {"text prompt", [&] { promptText(frame.get(), u"Name", u"Series name:", u"cpu", 10); }},
      {"Save Search", [&] { askSavedSearchName(frame.get(), u"Save Search", u"errors", u""); }},
  };
  for (const Case& c : cases) {
    // Starting values that fail the checks if the handler never runs: this offset has a length of
    // 2000, and a default QColor is invalid.
    QPoint offCentre(1000, 1000);
    QColor background;
    test::ModalAnswers answers({[&](QWidget& dialog) {
      // Both rectangles include the window frames, so the title bars count towards the centre.
      offCentre = dialog.frameGeometry().center() - frame->frameGeometry().center();
      background = dialog.palette().color(QPalette::Window);
      qobject_cast<QDialog*>(&dialog)->reject();
    }});
    // Returns only after the handler has rejected the dialog, so the offset and colour are filled
    // in by then.
    c.open();
    EXPECT_EQ(answers.unanswered(), 0u) << c.name;
    // Integer centres round, so a small offset is allowed: (1, 1) has length 2 and passes, (2, 1)
    // has length 3 and fails.
    EXPECT_LE(offCentre.manhattanLength(), 2) << c.name << ": " << offCentre.x() << "," << offCentre.y();
    EXPECT_EQ(background, dark) << c.name;
  }
}

}  // namespace
}  // namespace qv::app
