// The Output view as the window's user meets it: the application log's own entries by channel, live
// while shown, and what the window says when its log file cannot be written.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/output/COutputView.h"
#include "app/output/OutputModel.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/diagnostics/TraceProvider.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/HeaderButton.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/SavedSettings.h"
#include "ui/base/QtText.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Drives the Output view in a shown window, from a logged entry to its row, the status label, the
// saved settings and the exported file. Tests that need a special start prepare the folder or the
// environment first, then call makeFrame, then open the view with showOutput. Entries are logged
// through free functions rather than through the view, so the tests wait for rows to arrive before
// they judge them.
constexpr std::uint16_t kShowOutput = 40327;

// Looks in the model's rows and compares the whole message, so an entry that merely contains the
// text does not count.
bool showsText(const COutputView& view, std::u16string_view text) {
  const auto& rows = view.model().rows();
  return std::any_of(rows.begin(), rows.end(), [&](const LogEntry& entry) { return entry.text == text; });
}

// The frame is not built in a SetUp, which leaves each test room to prepare what the window meets
// at its start.
class FrameOutputTest : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros can only be used in functions without a return value.
  void makeFrame() {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }

  // View > Tool Views > Output.
  COutputView* showOutput() {
    QAction* item = test::openedMenuItem(*frame->menuBar(), kShowOutput);
    EXPECT_NE(item, nullptr);
    // This function returns a pointer, so a missing item is recorded with EXPECT and handed on as
    // null for the caller's own ASSERT_NE to stop the test.
    if (item == nullptr) return nullptr;
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    return test::toolViewOf<COutputView>(*frame);
  }

  // Members are destroyed in reverse order: the frame goes first, while the folder it works in
  // still exists.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameOutputTest, ALogFileThatCannotBeOpenedIsAProblemAndAWarningInTheOutput) {
  // A file where the logs folder belongs: the folder cannot be made.
  std::filesystem::create_directories(folder.path("data"));
  folder.write("data/logs", "not a folder");
  makeFrame();
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->components().problems_->problems().contains(u"app-log"); }));
  const Problem* problem = frame->components().problems_->problems().find(u"app-log");
  // Searching backwards from position 0 can only match at the start, so this checks the prefix and
  // leaves the cause after the colon open.
  EXPECT_EQ(problem->description.rfind(u"The application log file could not be opened: ", 0), 0u);
  EXPECT_EQ(problem->file, folder.wide("data/logs"));

  COutputView* view = showOutput();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"output");
  EXPECT_EQ(view->channelBox()->currentText(), QStringLiteral("Application"));
  EXPECT_TRUE(showsText(*view, problem->description));
  const auto& rows = view->model().rows();
  // The warning must carry the very text of the problem, so the row is found by it and its level
  // checked afterwards.
  const auto line = std::find_if(rows.begin(), rows.end(),
                                 [&](const LogEntry& entry) { return entry.text == problem->description; });
  ASSERT_NE(line, rows.end());
  EXPECT_EQ(line->level, LogLevel::Warn);
  EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Not saved to a log file (see Application)"));
  const std::vector<HeaderAction> actions = view->headerActions();
  const auto openFile = std::find_if(actions.begin(), actions.end(), [](const HeaderAction& action) {
    return action.id == COutputView::kActionOpenLogFile;
  });
  ASSERT_NE(openFile, actions.end());
  // Without an open log file the action is still offered in the header, but disabled.
  EXPECT_FALSE(openFile->enabled);
}

TEST_F(FrameOutputTest, TheViewFollowsItsChannelLiveWithDebugAndClear) {
  makeFrame();
  COutputView* view = showOutput();
  ASSERT_NE(view, nullptr);
  // The log file is started shortly after the window opens; the view names it once it is.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !view->logFilePath().empty(); }));
  EXPECT_EQ(view->statusLabel()->text(),
            QStringLiteral("Saved to varnek.log - Info and above, without paths"));

  // Down in the channel box picks File Monitoring; the choice is kept in the settings.
  appLog(LogCategory::Monitoring, u"watch started");
  view->channelBox()->setFocus();
  QTest::keyClick(view->channelBox(), Qt::Key_Down);
  // The choice is in the frame's settings as soon as the key is handled, while the settings file
  // is written later and has to be waited for.
  EXPECT_EQ(frame->settings().output.channel, u"monitoring");
  EXPECT_TRUE(test::waitForSavedSettings(
      folder, [](const Settings& saved) { return saved.output.channel == u"monitoring"; }));
  // This entry was logged before its channel was picked, so switching has to bring up entries the
  // log already holds.
  EXPECT_TRUE(showsText(*view, u"watch started"));

  // New entries arrive while the view is shown; other channels' entries do not.
  appLog(LogCategory::Monitoring, u"watch changed");
  appLog(LogCategory::Search, u"search entry");
  ASSERT_TRUE(test::waitForQtCondition([&] { return showsText(*view, u"watch changed"); }));
  EXPECT_FALSE(showsText(*view, u"search entry"));

  // Debug entries only with the Debug button on.
  appLogDebug(LogCategory::Monitoring, u"debug detail");
  QCoreApplication::processEvents();
  EXPECT_FALSE(showsText(*view, u"debug detail"));
  QTest::mouseClick(view->debugButton(), Qt::LeftButton);
  EXPECT_TRUE(frame->settings().output.showDebug);
  EXPECT_TRUE(view->debugButton()->isChecked());
  // The entry was logged while the button was off. Debug entries are therefore kept and merely
  // filtered, and switching the button on shows earlier ones too.
  EXPECT_TRUE(showsText(*view, u"debug detail"));

  // Clear View hides what is shown so far; what follows appears.
  view->runHeaderAction(COutputView::kActionClear);
  EXPECT_EQ(view->list()->model()->rowCount(), 0);
  appLog(LogCategory::Monitoring, u"after the clear");
  ASSERT_TRUE(test::waitForQtCondition([&] { return showsText(*view, u"after the clear"); }));
  // Exactly one row: the arrival of a new entry must not bring back the cleared ones.
  EXPECT_EQ(view->list()->model()->rowCount(), 1);

  // Open the log file in Varnek: a tab of the application log.
  view->runHeaderAction(COutputView::kActionOpenLogFile);
  // The active view knows its document just by id, so the path is reached through the workspace's
  // session for that id.
  const ViewState* active = frame->workspace()->activeView();
  ASSERT_NE(active, nullptr);
  const DocumentSession* session = frame->workspace()->findEntryById(active->documentId);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->path(), view->logFilePath());
}

TEST_F(FrameOutputTest, AnAskedForTraceSessionWritesItsEventsBesideTheLog) {
  ::setenv("VARNEK_TRACE", "5", 1);
  // The variable is set before the frame is made and removed only once tracing is on, because the
  // session starts some time after makeFrame returns.
  makeFrame();
  // The trace session starts with the log file, shortly after the window opens.
  ASSERT_TRUE(test::waitForQtCondition([&] { return traceEventsEnabled(); }));
  ::unsetenv("VARNEK_TRACE");
  traceEvidenceSlice(12, false);
  // The session is ended before its file is read.
  disableTraceSession();
  EXPECT_NE(folder.read("data/logs/varnek-trace.jsonl").find("\"EvidenceSlice\""), std::string::npos);

  COutputView* view = showOutput();
  ASSERT_NE(view, nullptr);
  // The notice was logged before the view was opened, so it comes from the entries already held.
  EXPECT_TRUE(showsText(*view, u"Trace events are written to the trace file"));
}

TEST_F(FrameOutputTest, TheEntriesOfTheChannelAreExportedFromTheHeaderAndTheMenu) {
  makeFrame();
  COutputView* view = showOutput();
  ASSERT_NE(view, nullptr);
  view->selectChannel(static_cast<int>(LogCategory::Alerts));
  // Clearing gives a start of zero rows whatever the channel holds, which makes the exact row
  // counts below possible.
  view->runHeaderAction(COutputView::kActionClear);
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  QWidget* button = test::headerButtonOf(*panel, COutputView::kActionExport);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isEnabled()) << "an empty channel has nothing to export";

  appLog(LogCategory::Alerts, u"rule checked");
  appLogError(LogCategory::Alerts, u"rule failed", u"/logs/a.log");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 2; }));
  // The button is looked up again after the rows changed, so the test does not depend on the
  // header keeping the same widget.
  button = test::headerButtonOf(*panel, COutputView::kActionExport);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled()) << "the header follows the rows that arrived";

  const std::string target = folder.path("output.tsv");
  std::vector<ExportFileQuestion> asked;
  std::size_t choice = 0;
  // Answers in place of the file dialog and records each question. The choice is captured by
  // reference, so setting it to 1 further down changes the answer for the second export.
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked.push_back(question);
    return ExportChoice{utf8ToUtf16(target), 0, choice};  // TSV
  };
  // Waits for the running export to end before reading. The file's last line break leaves an empty
  // string at the end of the split list.
  const auto written = [&] {
    EXPECT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
    QFile file(QString::fromStdString(target));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
  };

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultName, u"output");
  QStringList lines = written();
  // Header, two entries and the empty end make four.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("Time\tSeverity\tMessage\tFile"));
  // Only the end of the line is compared, as the time in front varies. The closing tab is the
  // empty File column of an entry without a path.
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tInfo\trule checked\t"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tError\trule failed\t/logs/a.log")));
  // Local date and time with milliseconds.
  EXPECT_EQ(lines[1].indexOf(QLatin1Char('\t')), 23);
  EXPECT_EQ(toUtf8(frame->components().status_->statusText()), "Exported 2 entries to " + target);

  // The context menu's "E&xport..." with one entry selected offers and writes the selected one.
  view->list()->selectRow(1);
  choice = 1;
  // The runner returns the export item's id in place of a user's pick, so no menu has to be shown.
  view->menuRunner = [](QMenu&, QPoint) { return int{COutputView::kMenuExport}; };
  view->showContextMenu(QPoint(0, 0));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].choices, (std::vector<std::u16string>{u"All entries (2)", u"Selected entries (1)"}));
  lines = written();
  // Header, the selected entry and the empty end: the second export replaced the first file's
  // content instead of adding to it.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tError\trule failed\t/logs/a.log")));

  // Cleared again, the header greys the export.
  view->runHeaderAction(COutputView::kActionClear);
  button = test::headerButtonOf(*panel, COutputView::kActionExport);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isEnabled());
}

}  // namespace
}  // namespace qv::app
