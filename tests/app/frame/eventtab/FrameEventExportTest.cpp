// Export Events of a saved event log through the real main window: File > Export is offered only in an
// event tab with events, and writes every event, or the selected ones, with their messages, to the file
// chosen in the save dialog, in the background.

#include <QAction>
#include <QFile>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ActiveChart.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/utf/Utf.h"
#include "eventlog/session/EventLogSession.h"
#include "support/files/SharedFixtures.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameEventExportTest : public test::OpenFrameFixture {
 protected:
  // Reads the written file back as lines. The export runs in the background, so the file is opened
  // only after tableExport() has stopped running; earlier it could be missing or half written.
  QStringList exported(const std::string& target) {
    EXPECT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
    QFile file(QString::fromStdString(target));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // A file that ends in a line break splits into one piece too many: "a\r\nb\r\n" gives "a", "b"
    // and an empty piece. Dropping that piece lets the callers count one header plus one line per
    // event.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
  }
};

TEST_F(FrameEventExportTest, FileExportWritesTheEventsOfASavedLog) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  openLogInFrame("plain.log", "one\ntwo\n");
  QAction* item = test::openedMenuItem(*frame->menuBar(), cmd::kExport);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled()) << "a text tab exports its document";

  const std::string path = test::sharedFixture("evtx/new-user-security.evtx");
  ASSERT_FALSE(path.empty()) << "the shared fixtures folder (../shared/fixtures) is missing";
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(path));
  frame->openFiles(open);
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  // The id is kept because the event view is looked up by it later, after the first export.
  const std::uint32_t viewId = view->viewId;
  EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr);
  // The count below is what the exported file is measured against, so it is taken once the saved
  // log's history has been read.
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->state() == EventLogState::History; }));
  const std::uint64_t events = session->rows()->count();
  ASSERT_GT(events, 1u);

  const std::string target = folder.path("events.tsv");
  std::vector<ExportFileQuestion> asked;
  std::size_t choice = 0;
  // Stands in for the save dialog and has to be set before the command is triggered. Target and
  // choice are captured by reference, so a later change of choice alters the next answer: 0 takes
  // the first entry of the question's choices, 1 the second.
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    return ExportChoice{utf8ToUtf16(target), 0, choice};  // TSV
  };

  // Looked up again because the event tab is now in front, and the item's enabled state has to be
  // that tab's, not the text tab's.
  item = test::openedMenuItem(*frame->menuBar(), cmd::kExport);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  // The question may come some time after the trigger, so it is waited for rather than expected at
  // once.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !asked.empty(); })) << "the messages came in";
  EXPECT_EQ(asked[0].defaultName, u"new-user-security.evtx-events");
  EXPECT_EQ(asked[0].types.size(), 3u) << "TSV, CSV and JSON Lines";
  QStringList lines = exported(target);
  // One line more than the events, for the header: 4 events give 5 lines.
  ASSERT_EQ(static_cast<std::uint64_t>(lines.size()), events + 1);
  EXPECT_EQ(lines[0],
            QStringLiteral("Time\tTimeUtc\tLevel\tProvider\tEventID\tRecordID\tTask\tOpcode\tKeywords\t"
                           "ProcessID\tThreadID\tLog\tMessage"));
  // The cells stand in the order of the header above, counted from 0, so the 13 columns end with
  // Log at 11 and Message at 12.
  const QStringList cells = lines[1].split(QLatin1Char('\t'));
  ASSERT_EQ(cells.size(), 13);
  EXPECT_EQ(cells[11].toStdString(), path) << "the saved log's path";
  EXPECT_FALSE(cells[12].isEmpty());
  EXPECT_EQ(utf16ToUtf8(frame->components().status_->statusText()),
            "Exported " + std::to_string(events) + " events to " + target);

  // One event selected: the tab's menu command offers and writes just that one.
  CEventLogView* shown = frame->workspaceView()->findEventView(viewId);
  ASSERT_NE(shown, nullptr);
  // goToRow takes a row's sequence number, not its index, hence firstSequence() for the oldest
  // row.
  ASSERT_TRUE(shown->goToRow(session->rows()->firstSequence()));
  // Set before the command, since askFile reads it when the question comes.
  choice = 1;
  frame->dispatchCommand(40169);
  ASSERT_TRUE(test::waitForQtCondition([&] { return asked.size() == 2; }));
  ASSERT_EQ(asked[1].choices.size(), 2u);
  EXPECT_EQ(asked[1].choices[1], u"Selected events (1)");
  lines = exported(target);
  // The second export goes to the same path, so two lines, header and event, also show that the
  // longer first export was replaced and not appended to.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1].split(QLatin1Char('\t'))[0], cells[0]) << "the oldest event";
}

TEST_F(FrameEventExportTest, ShowMetricsAroundAnEventOpensAMetricsViewAtItsTime) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::string path = test::sharedFixture("evtx/new-user-security.evtx");
  ASSERT_FALSE(path.empty()) << "the shared fixtures folder (../shared/fixtures) is missing";
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(path));
  frame->openFiles(open);
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->state() == EventLogState::History; }));
  CEventLogView* shown = frame->workspaceView()->findEventView(view->viewId);
  ASSERT_NE(shown, nullptr);
  // The selected event supplies the time around which the metrics are asked for, so a row is
  // selected before the menu item is looked up.
  ASSERT_TRUE(shown->goToRow(session->rows()->firstSequence()));

  QAction* item = test::openedMenuItem(*frame->menuBar(), 40652);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  // The saved log's events are far older than the metrics kept in memory: the view opens there and says so.
  ASSERT_NE(test::activeChartOf(*frame), nullptr) << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_NE(frame->components().status_->statusText().find(u"is older than the"), std::u16string::npos)
      << utf16ToUtf8(frame->components().status_->statusText());
  // A view opened at a past event must stand at that time instead of following the newest metrics.
  EXPECT_FALSE(frame->workspace()->findView(frame->workspace()->activeView()->viewId)->metrics.live);
}

}  // namespace
}  // namespace qv::app
