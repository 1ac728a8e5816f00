// The shared file and folder choosers: where they start, how a filter reads, and Forensic Mode's
// question before them.

#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FileDialogAnswer.h"
#include "support/window/ModalAnswers.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/dialogs/OpenDialogTraces.h"
#include "ui/dialogs/SessionOnlyTitle.h"

namespace qv::ui {
namespace {

TEST(FileChooserTest, StartsInTheFolderOfTheInitialPath) {
  test::TempFolder folder;
  const std::u16string root = utf8ToUtf16(folder.path(""));
  // Drops the separator that path("") ends with, so the existing folder is given in the form
  // startFolderOf returns.
  const std::u16string dir = root.substr(0, root.size() - 1);
  EXPECT_EQ(startFolderOf(dir), dir);
  // No such file has been written: the parent folder is taken from the path itself.
  EXPECT_EQ(startFolderOf(dir + u"/app.log"), dir);
  // A bare name has no folder part, so the result is empty, as it is for an empty path.
  EXPECT_EQ(startFolderOf(u"app.log"), u"");
  EXPECT_EQ(startFolderOf(u""), u"");
  // Directly under the root the slash is kept, since cutting it would leave an empty path.
  EXPECT_EQ(startFolderOf(u"/x.log"), u"/");
  EXPECT_EQ(nameFilterOf(u"Logs", u"*.log;*.txt"), QStringLiteral("Logs (*.log *.txt)"));
}

// Runs each test in a memory-only forensic session, with its data folder inside a temporary one.
class ForensicChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, utf8ToUtf16(folder.path("data")), {});
    // The answer to the warning outlives a single chooser call, so without this reset a ticked box
    // in one test would silence the warning in the next.
    resetOpenDialogTracesAnswer();
  }
  void TearDown() override {
    // The session is process-wide; going back to normal keeps later tests from meeting the
    // warning.
    startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
    resetOpenDialogTracesAnswer();
  }
  test::TempFolder folder;
};

TEST_F(ForensicChooserTest, DecliningTheWarningShowsNoDialogAndDoNotAskAgainHolds) {
  {
    // Each function answers one modal dialog, in order. ASSERT_NE inside it leaves only the
    // function, not the test.
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* warning = qobject_cast<CMessageDlg*>(&dialog);
      ASSERT_NE(warning, nullptr);
      EXPECT_EQ(warning->windowTitle(), QStringLiteral("Forensic Mode - Open Dialog"));
      // With Cancel as the default button, pressing Enter declines.
      EXPECT_TRUE(warning->button(kIdCancel)->isDefault());
      warning->reject();
    }});
    EXPECT_EQ(chooseFile(nullptr, u"Choose", {}, {}, {}), std::nullopt);
    // An empty result alone would also come from a chooser that showed nothing; this proves the
    // warning did appear.
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
                                  auto* warning = qobject_cast<CMessageDlg*>(&dialog);
                                  ASSERT_NE(warning, nullptr);
                                  // The box is ticked first, because the button click closes the
                                  // dialog and fixes its answer.
                                  warning->checkBox()->click();
                                  warning->button(1001)->click();
                                },
                                [](QWidget& dialog) {
                                  auto* files = qobject_cast<QFileDialog*>(&dialog);
                                  ASSERT_NE(files, nullptr);
                                  EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
                                  files->reject();
                                }});
    // The tick is made through the folder chooser and checked below through the file chooser, so
    // both must share one remembered answer.
    EXPECT_EQ(chooseFolder(nullptr, u"Choose"), std::nullopt);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  // Not asked again in this session: the dialog itself comes first.
  const std::string picked = folder.write("picked.log", "x\n");
  // The only answer expects a file dialog, so a warning coming up first would fail the cast.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(files, nullptr);
    test::pickFileIn(*files, QString::fromStdString(picked));
  }});
  EXPECT_EQ(chooseFile(nullptr, u"Choose", utf8ToUtf16(picked), u"Logs", u"*.log"), utf8ToUtf16(picked));
}

TEST_F(ForensicChooserTest, SessionOnlyWindowsSayItOnceAndOnlyInForensicMode) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Manage Alerts"));
  appendSessionOnlyTitle(&window);
  // The second call must find the suffix already there and leave the title as it is.
  appendSessionOnlyTitle(&window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Manage Alerts (Session Only)"));
  // A null window is accepted and ignored.
  appendSessionOnlyTitle(nullptr);
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  window.setWindowTitle(QStringLiteral("Settings"));
  appendSessionOnlyTitle(&window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
}

}  // namespace
}  // namespace qv::ui
