// The exit question of a real main window counts what runs at that moment: the alert rules it watches
// with, the jobs of this session and, among them, the exports that would be lost.

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/closing/CloseChoice.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "core/text/utf/Utf.h"
#include "jobs/joblist/JobList.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

class FrameCloseQuestionTest : public ::testing::Test {
 protected:
  // `answer` false leaves the window's own close dialog in place.
  void makeFrame(bool answer = true) {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    // Closing exits: only running work makes the window ask.
    frame->dispatchCommand(40350);
    if (answer)
      frame->setCloseQuestion([this](const CloseDecision& decision, bool&) {
        asked = decision;
        return kCloseCancelButton;
      });
  }
  std::uint64_t addJob(JobType type) {
    JobSpec job;
    job.type = type;
    job.title = u"running";
    return frame->jobList().add(job, 1);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::optional<CloseDecision> asked;
};

TEST_F(FrameCloseQuestionTest, RunningJobsAndExportsAreCountedAndNamed) {
  makeFrame();
  frame->dispatchCommand(cmd::kExit);
  ASSERT_FALSE(asked) << "nothing runs: the window exits without asking";
  frame.reset();

  makeFrame();
  const std::uint64_t search = addJob(JobType::Search);
  EXPECT_EQ(frame->runningWork().runningJobs, 1u);
  EXPECT_EQ(frame->runningWork().runningExports, 0u);

  addJob(JobType::Export);
  frame->dispatchCommand(cmd::kExit);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->mainText, u"Exit Varnek?");
  EXPECT_NE(asked->content.find(u"cancels the running export (its file is not written)"),
            std::u16string::npos)
      << utf16ToUtf8(asked->content);
  EXPECT_NE(asked->content.find(u"    2 running jobs (searches, exports, index builds)"),
            std::u16string::npos)
      << utf16ToUtf8(asked->content);

  // A finished job no longer counts.
  frame->jobList().finish(search, JobStatus::Completed, u"done", 2);
  EXPECT_EQ(frame->runningWork().runningJobs, 1u);
  EXPECT_EQ(frame->runningWork().runningExports, 1u);
}

TEST_F(FrameCloseQuestionTest, AlertRulesMakeTheWindowAskWithTheAlertWording) {
  AlertDefinitionStore store(folder.wide("data/Alerts"));
  store.load();
  ASSERT_TRUE(store.save(test::diskFullAlert(1, utf8ToUtf16(folder.write("watched.log", "start\n")))));
  makeFrame();
  ASSERT_EQ(frame->runningWork().alertRules, 1u);
  frame->dispatchCommand(cmd::kExit);
  ASSERT_TRUE(asked);
  EXPECT_TRUE(asked->alertWording);
  EXPECT_EQ(asked->mainText, u"Closing Varnek stops 1 active alert");
  EXPECT_NE(asked->content.find(u"    1 alert rule"), std::u16string::npos) << utf16ToUtf8(asked->content);
}

// The icon the message dialog shows: 2 the warning, 1 another one, 0 none.
int shownIcon(const QWidget& dialog) {
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (label->pixmap().isNull()) continue;
    const QPixmap warning =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(label->pixmap().size());
    return label->pixmap().toImage() == warning.toImage() ? 2 : 1;
  }
  return 0;
}

// The real close dialog warns where something would be lost and shows no icon for a plain question.
TEST_F(FrameCloseQuestionTest, TheDialogWarnsOnlyWhereSomethingIsLost) {
  makeFrame(false);
  frame->dispatchCommand(40348);  // When Closing the Window: ask
  int icon = -1;
  const auto readIcon = [&](QWidget& dialog) {
    ASSERT_NE(qobject_cast<ui::CMessageDlg*>(&dialog), nullptr);
    icon = shownIcon(dialog);
    qobject_cast<QDialog*>(&dialog)->reject();
  };
  {
    test::ModalAnswers answers({readIcon});
    frame->close();
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(icon, 0) << "nothing is lost: a plain question";
  EXPECT_FALSE(frame->exiting());

  addJob(JobType::Export);
  icon = -1;
  {
    test::ModalAnswers answers({readIcon});
    QAction* exit = test::openedMenuItem(*frame->menuBar(), cmd::kExit);
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(icon, 2) << "the running export would be lost";
  EXPECT_FALSE(frame->exiting());
}

}  // namespace
}  // namespace qv::app
