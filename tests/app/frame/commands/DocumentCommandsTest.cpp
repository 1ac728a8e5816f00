// The Edit and navigation commands on a small log: copying (selection, lines, record, facts of the
// file), selecting, Go To a line, an offset and a time, record steps, the two background indexes, the
// theme and moving a tab beside its pane; and the menu states that go with them.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <optional>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/fileopening/IFileOpening.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ActiveChart.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/gotodialog/CGoToDlg.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "support/files/TimedLog.h"
#include "support/window/GoToAnswer.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/SavedSettings.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/theme/ViewPalette.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Line starts: 0 "first line", 11 "second line", 23 "third line", 34 "fourth".
constexpr const char* kFourLines = "first line\nsecond line\nthird line\nfourth";

class DocumentCommandsTest : public test::OpenFrameFixture {
 protected:
  void SetUp() override {
    OpenFrameFixture::SetUp();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  }

  DocumentSession* openIndexed(const std::string& name, const std::string& text) {
    openLogInFrame(name, text);
    DocumentSession* session = frame->activeDocument();
    if (session == nullptr) return nullptr;
    const bool indexed = test::waitForQtCondition([&] {
      const LineIndexState index = session->lineIndexState();
      return index.tailScannedTo >= index.dataEnd && session->lineNumberAt(session->size()).has_value();
    });
    return indexed ? session : nullptr;
  }

  // Caret at `offset`, the selection `length` bytes long.
  void select(std::uint64_t offset, std::uint32_t length = 0) {
    IpcCommand place;
    place.offset = offset;
    if (length != 0) place.length = length;
    test::peerOf<IFileOpening>(*frame).goToLine(frame->activeView()->viewId, place);
  }

  static std::u16string clipboardText() { return ui::fromQString(QGuiApplication::clipboard()->text()); }
  std::uint64_t caret() const { return frame->activeView()->caret; }

  bool enabled(std::uint32_t id) { return test::openedMenuItemEnabled(*frame->menuBar(), id); }
  bool checked(std::uint32_t id) { return test::openedMenuItemChecked(*frame->menuBar(), id); }
};

TEST_F(DocumentCommandsTest, CopyCommandsPutTheDocumentsBytesOnTheClipboard) {
  ASSERT_NE(openIndexed("copy.log", kFourLines), nullptr);
  struct Case {
    std::uint64_t caret;
    std::uint32_t length;
    std::uint16_t id;
    std::u16string copied;
    std::u16string status;
  };
  const Case cases[] = {
      // From the middle of line 2 to the middle of line 3, clipped at both ends, CR LF only between.
      {14, 13, cmd::kCopyWithLineNumbers, u"2\tond line\r\n3\tthir", u"Copied the selection (18 characters)"},
      {14, 13, cmd::kCopy, u"ond line\nthir", u"Copied the selection (13 characters)"},
      {14, 0, 40333, u"second line", u"Copied the line: second line"},
      {14, 0, 40336, u"sec", u"Copied the line up to the caret: sec"},
      {14, 0, 40337, u"ond line", u"Copied the line from the caret: ond line"},
      {14, 13, 40334, u"second line\nthird line", u"Copied the selected lines (22 characters)"},
      {14, 13, 40335, u"2\tsecond line\r\n3\tthird line", u"Copied the selected lines (27 characters)"},
      {25, 0, cmd::kCopyLineNumber, u"3", u"Copied the line number: 3"},
      {25, 0, cmd::kCopyByteOffset, u"25", u"Copied the offset: 25"},
      {25, 0, 40341, u"third line", u"Copied the record: third line"},
      {25, 0, 40310, u"copy.log", u"Copied the file name: copy.log"},
  };
  for (const Case& c : cases) {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    select(c.caret, c.length);
    frame->dispatchCommand(c.id);
    EXPECT_EQ(clipboardText(), c.copied) << c.id;
    EXPECT_EQ(frame->components().status_->statusText(), c.status) << c.id;
  }
  frame->dispatchCommand(40030);
  EXPECT_EQ(clipboardText(), frame->activeDocument()->path());

  // Without a selection Copy has nothing to copy and leaves the clipboard alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  select(3);
  frame->dispatchCommand(cmd::kCopy);
  EXPECT_EQ(clipboardText(), u"before");
}

TEST_F(DocumentCommandsTest, SelectionCommandsChangeTheViewsSelection) {
  DocumentSession* session = openIndexed("select.log", kFourLines);
  ASSERT_NE(session, nullptr);
  frame->dispatchCommand(cmd::kSelectAll);
  EXPECT_EQ(std::minmax(frame->activeView()->caret, frame->activeView()->anchor),
            std::minmax<std::uint64_t>(0, session->size()));
  frame->dispatchCommand(cmd::kCopy);
  EXPECT_EQ(clipboardText(), utf8ToUtf16(kFourLines));

  select(14);
  frame->dispatchCommand(40338);  // Select Line
  EXPECT_EQ(std::minmax(frame->activeView()->caret, frame->activeView()->anchor),
            std::minmax<std::uint64_t>(11, 22));
  select(14, 13);
  frame->dispatchCommand(40339);  // Expand Selection to Full Lines
  EXPECT_EQ(std::minmax(frame->activeView()->caret, frame->activeView()->anchor),
            std::minmax<std::uint64_t>(11, 33));
}

TEST_F(DocumentCommandsTest, ALargeCopyAsksFirstAndCancelLeavesTheClipboard) {
  // The text copied decides: 10 MiB of ASCII are 20 MiB on the clipboard (UTF-16), over the 16 MiB
  // threshold.
  const std::string big(10u << 20, 'x');
  ASSERT_NE(openIndexed("big.log", big), nullptr);
  int asked = 0;
  ui::uiPoster().ask = [&](const ui::LargeCopyQuestion& question) {
    ++asked;
    EXPECT_EQ(question.heading, u"Copying the selection means about 20.0 MB of text");
    return ui::LargeCopyQuestion::kCancel;
  };
  frame->dispatchCommand(cmd::kSelectAll);
  frame->dispatchCommand(cmd::kCopy);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(clipboardText(), u"before");

  // Export instead: the export dialog proposes the selection, and the file gets every byte of it.
  ui::uiPoster().ask = [&](const ui::LargeCopyQuestion&) { return ui::LargeCopyQuestion::kExportInstead; };
  std::optional<ExportFileQuestion> offered;
  const std::string target = folder.path("big-export.log");
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    offered = question;
    return ExportChoice{utf8ToUtf16(target), 0, question.choiceIndex};
  };
  frame->dispatchCommand(cmd::kCopy);
  ui::uiPoster().ask = nullptr;
  ASSERT_TRUE(offered.has_value());
  EXPECT_EQ(offered->choices.at(offered->choiceIndex), u"Selection (10.0 MB)");
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  EXPECT_EQ(std::filesystem::file_size(target), big.size());
  EXPECT_EQ(clipboardText(), u"before");
}

// Go To Line goes to the start of the line typed and pauses the tab there; Go To Time on a plain-text
// file takes a byte offset; a line past the file's end is refused in the dialog, and Escape changes
// nothing.
TEST_F(DocumentCommandsTest, GoToDialogMovesToTheLineOrOffsetTypedInIt) {
  ASSERT_NE(openIndexed("goto.log", kFourLines), nullptr);
  select(14);
  QString title;
  QString refusal;
  test::ModalAnswers answers({
      test::answerGoTo(std::nullopt, QStringLiteral("3")),
      test::answerGoTo(GoToChoice::offset, QStringLiteral("36"),
                       [&](const CGoToDlg& dialog) { title = dialog.windowTitle(); }),
      [&](QWidget& modal) {
        CGoToDlg* dialog = test::goToDialogOf(modal);
        ASSERT_NE(dialog, nullptr);
        test::typeIntoGoTo(*dialog, std::nullopt, QStringLiteral("2000000"));
        refusal = dialog->hintLine()->text();
        QTest::keyClick(dialog->box(), Qt::Key_Escape);
      },
  });

  frame->dispatchCommand(cmd::kGoToLine);
  EXPECT_EQ(caret(), 23u);
  EXPECT_EQ(frame->activeView()->paused, FollowState::Paused);

  frame->dispatchCommand(cmd::kGoToTime);
  EXPECT_EQ(title, QStringLiteral("Go To Time"));
  EXPECT_EQ(caret(), 36u);

  frame->dispatchCommand(cmd::kGoToLine);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(refusal, QStringLiteral("\u26A0 Line number must be between 1 and 4."));
  EXPECT_EQ(caret(), 36u);
}

// Ctrl+G and Ctrl+Shift+G in the log view open the Go To dialog itself: a bad line number keeps it open
// with the error in its hint, an offset typed after choosing Byte offset moves the caret there and marks
// the place; a plain-text file offers no date and time.
TEST_F(DocumentCommandsTest, CtrlGOpensTheGoToDialogWhoseInputMovesTheCaret) {
  frame->show();  // the mark is checked on the rows the log view paints
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  ASSERT_NE(openIndexed("keys.log", kFourLines), nullptr);
  select(14);
  CTailView* tail = frame->activeTailView();
  ASSERT_NE(tail, nullptr);
  tail->setFocus();

  QString title;
  QString shownBox;
  QString shownHint;
  QString errorHint;
  QString offsetBox;
  bool stayedOpen = false;
  test::ModalAnswers offsetAnswers({[&](QWidget& modal) {
    auto* dialog = qobject_cast<CGoToDlg*>(&modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    shownBox = dialog->box()->text();
    shownHint = dialog->hintLine()->text();
    // The box starts all selected: typing replaces the caret's line.
    QTest::keyClicks(dialog->box(), QStringLiteral("0"));
    QTest::keyClick(dialog->box(), Qt::Key_Return);
    stayedOpen = dialog->isVisible();
    errorHint = dialog->hintLine()->text();
    QTest::mouseClick(dialog->choiceButton(GoToChoice::offset), Qt::LeftButton);
    offsetBox = dialog->box()->text();
    QTest::keyClicks(dialog->box(), QStringLiteral("36"));
    QTest::keyClick(dialog->box(), Qt::Key_Return);
  }});
  QTest::keyClick(tail, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(offsetAnswers.unanswered(), 0u);
  EXPECT_EQ(title, QStringLiteral("Go To"));
  EXPECT_EQ(shownBox, QStringLiteral("2"));
  EXPECT_EQ(shownHint, QStringLiteral("1 - 4."));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(errorHint, QStringLiteral("\u26A0 Enter a line number (1 or more)."));
  EXPECT_EQ(offsetBox, QStringLiteral("14"));
  EXPECT_EQ(caret(), 36u);

  // The place gone to is marked (an empty range: the log view paints no column for it).
  const TabView* view = frame->currentDocument(frame->activeView()->viewId).view;
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->markShown);
  EXPECT_EQ(view->markKind, 3u);
  EXPECT_EQ(view->markStart, 36u);
  EXPECT_EQ(view->markEnd, 36u);

  // The closed dialog hands the keys back to the window.
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  tail->setFocus();
  bool onDate = false;
  bool goEnabled = true;
  test::ModalAnswers timeAnswers({[&](QWidget& modal) {
    auto* dialog = qobject_cast<CGoToDlg*>(&modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    shownHint = dialog->hintLine()->text();
    onDate = dialog->choiceButton(GoToChoice::time)->isChecked();
    goEnabled = dialog->goButton()->isEnabled();
    QTest::keyClick(dialog->box(), Qt::Key_Escape);
  }});
  QTest::keyClick(tail, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(timeAnswers.unanswered(), 0u);
  EXPECT_EQ(title, QStringLiteral("Go To Time"));
  EXPECT_TRUE(onDate);
  EXPECT_FALSE(goEnabled);
  EXPECT_EQ(shownHint, QStringLiteral("This file is plain text: its records have no times."));
  EXPECT_EQ(caret(), 36u);
}

// The hint's own example: "1.5MB" typed as a byte offset goes to 1,572,864.
TEST_F(DocumentCommandsTest, GoToReadsAByteOffsetWithAFraction) {
  std::string text;
  while (text.size() < (2u << 20)) text += "a line of a two megabyte log\n";
  ASSERT_NE(openIndexed("sizes.log", text), nullptr);
  QString hintAfterGo;
  test::ModalAnswers answers({[&](QWidget& modal) {
    auto* dialog = qobject_cast<CGoToDlg*>(&modal);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->choiceButton(GoToChoice::offset), Qt::LeftButton);
    dialog->box()->selectAll();
    QTest::keyClicks(dialog->box(), QStringLiteral("1.5MB"));
    QTest::keyClick(dialog->box(), Qt::Key_Return);
    hintAfterGo = dialog->hintLine()->text();
  }});
  frame->dispatchCommand(cmd::kGoToLine);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_FALSE(hintAfterGo.startsWith(QChar(0x26A0))) << hintAfterGo.toStdString();
  EXPECT_EQ(caret(), 1'572'864u);
}

// A record stamped later than now (a clock ahead): the Metrics View shows the metrics up to now, paused
// at a fixed end, and says why.
TEST_F(DocumentCommandsTest, MetricsAroundARecordLaterThanNowStayPausedUpToNow) {
  ASSERT_NE(openIndexed("ahead.log", "2099-01-01T00:00:00Z ERROR from a clock far ahead\n"), nullptr);
  select(3);
  frame->dispatchCommand(40652);  // Show Metrics Around This Time
  ASSERT_NE(test::activeChartOf(*frame), nullptr) << toUtf8(frame->components().status_->statusText());
  EXPECT_NE(frame->components().status_->statusText().find(u"is later than now"), std::u16string::npos)
      << toUtf8(frame->components().status_->statusText());
  const MetricsViewState& state =
      frame->workspace()->findView(frame->workspace()->activeView()->viewId)->metrics;
  EXPECT_FALSE(state.live);
  const std::int64_t now = frame->workspace()->metricService().now();
  const MetricTimeWindow shown = metricTimeWindow(state, now);
  EXPECT_LE(shown.end, now);
  // A minute on, the paused view shows the same window.
  EXPECT_EQ(metricTimeWindow(state, now + 600'000'000).end, shown.end);
  EXPECT_FALSE(state.cursor.has_value());
}

// A Metrics View already in front of a pane moves to the record's time: no second view opens.
TEST_F(DocumentCommandsTest, MetricsAroundMovesAShownMetricsViewInsteadOfOpeningAnother) {
  ASSERT_NE(openIndexed("around.log", "2099-01-01T00:00:00Z ERROR from a clock far ahead\n"), nullptr);
  const std::uint32_t logView = frame->activeView()->viewId;
  const std::uint32_t firstPane = frame->workspace()->activePaneId();
  select(3);
  frame->dispatchCommand(40652);  // Show Metrics Around This Time
  ASSERT_NE(test::activeChartOf(*frame), nullptr) << toUtf8(frame->components().status_->statusText());
  const std::uint32_t metricsView = frame->activeView()->viewId;
  // The log goes to a pane of its own, so that the Metrics View stays in front of the first one.
  ASSERT_EQ(frame->moveTabInWindow(logView, WorkspaceTarget{firstPane, TabPlacement::RightOf}),
            TabMoveResult::Moved);
  ASSERT_EQ(frame->activeView()->viewId, logView);
  frame->workspace()->findView(metricsView)->metrics.live = true;
  select(3);

  frame->dispatchCommand(40652);
  EXPECT_EQ(frame->activeView()->viewId, metricsView);
  EXPECT_EQ(frame->workspaceView()->shownMetricsViews(), std::vector<std::uint32_t>{metricsView});
  EXPECT_FALSE(frame->workspace()->findView(metricsView)->metrics.live);
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Metrics around "))
      << toUtf8(frame->components().status_->statusText());
}

// Bigger Font answers every key that gives Ctrl++: Ctrl+=, Ctrl+Shift+= (that is, Ctrl++) and the keypad's +.
TEST_F(DocumentCommandsTest, BiggerFontAnswersEachFormOfCtrlPlus) {
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  ASSERT_NE(openIndexed("zoom.log", kFourLines), nullptr);
  CTailView* tail = frame->activeTailView();
  ASSERT_NE(tail, nullptr);
  tail->setFocus();
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Press& press : {Press{Qt::Key_Equal, Qt::ControlModifier},
                             Press{Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier},
                             Press{Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier}}) {
    const float before = frame->settings().appearance.fontSize;
    QTest::keyClick(tail, press.key, press.modifiers);
    EXPECT_GT(frame->settings().appearance.fontSize, before) << press.key << " " << press.modifiers.toInt();
  }
}

// Opening a place in the log, as a search result does: the view scrolls only so far that the place is
// visible, with three lines of what led to it above, so a place already on the shown page leaves the
// page where it is.
TEST_F(DocumentCommandsTest, OpeningAPlaceScrollsOnlyWhenItIsOffThePage) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(1000 + i) + "\n";  // 10 bytes a line
  frame->show();  // a page is measured in the rows the shown view holds
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  ASSERT_NE(openIndexed("places.log", text), nullptr);
  ASSERT_GE(frame->rowsPerPageOf(frame->activeView()->viewId), 12u);  // room for three lines above
  const auto openAt = [&](std::uint64_t line) {
    IpcCommand place;
    place.kind = IpcKind::OpenFiles;
    place.paths.push_back(frame->activeDocument()->path());
    place.offset = line * 10;
    place.length = 4;
    frame->openFiles(place);
    EXPECT_EQ(caret(), line * 10) << line;
    const TabView* view = frame->currentDocument(frame->activeView()->viewId).view;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->markShown && view->markKind == 3) << line;
    EXPECT_EQ(view->markStart, line * 10);
    EXPECT_EQ(view->markEnd, line * 10 + 4);
  };
  openAt(200);  // off the page: the view goes there
  EXPECT_EQ(frame->activeView()->top, 1970u);
  openAt(205);  // on the page: no scroll
  EXPECT_EQ(frame->activeView()->top, 1970u);
  openAt(20);  // above the page
  EXPECT_EQ(frame->activeView()->top, 170u);
  const std::uint32_t rows = frame->rowsPerPageOf(frame->activeView()->viewId);
  openAt(17 + rows);  // just below it
  EXPECT_EQ(frame->activeView()->top, (17u + rows - 3) * 10);
}

TEST_F(DocumentCommandsTest, GoToTimeMovesToTheNearestRecordWhenTheAnswerArrives) {
  const std::int64_t base = test::ticksOf(2026, 10, 6, 4, 49, 0);
  const std::string log = test::timedLog({base, base + 80'000'000, base + 111'064'000, base + 300'000'000});
  ASSERT_NE(openIndexed("times.log", log), nullptr);
  select(0);
  test::ModalAnswers answers({test::answerGoTo(std::nullopt, QStringLiteral("2026-10-06 04:49:10Z"))});
  frame->dispatchCommand(cmd::kGoToTime);
  EXPECT_EQ(answers.unanswered(), 0u);
  const std::uint64_t third = 2 * test::timedLine(base, 0).size();
  ASSERT_TRUE(test::waitForQtCondition([&] { return caret() == third; }))
      << toUtf8(frame->components().status_->statusText());
  // The first answer may land the caret while the whole file is still being read: the result follows.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Go To Time: nearest record");
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(caret(), third);
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
}

// A task that holds its worker until opened.
class Gate {
 public:
  Task task() {
    return [this] {
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
      return false;
    };
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Before the file's times are read, Go To Time lands on the record a bisection of the file finds; once
// they are read, the caret moves on only when the whole file holds a nearer record (times that jump
// back), and the status names the nearest record either way.
TEST_F(DocumentCommandsTest, GoToTimeLandsAtOnceAndMovesOnWhenTheWholeFileHoldsANearerRecord) {
  const std::int64_t base = test::ticksOf(2026, 10, 6, 4, 49, 0);
  const std::int64_t second = kTicksPerSecond;
  struct Case {
    const char* name;
    std::vector<std::int64_t> times;
    std::size_t first;    // the record the bisection lands on
    std::size_t nearest;  // the nearest record of the file
  };
  const Case cases[] = {
      {"grow.log", {base, base + 10 * second, base + 20 * second, base + 30 * second}, 1, 1},
      {"jump.log",
       {base, base + 10 * second, base + 20 * second, base + 30 * second, base + 5 * second},
       1,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = test::timedLog(c.times);
    DocumentSession* session = openIndexed(c.name, log);
    ASSERT_NE(session, nullptr);
    const std::uint64_t lineBytes = test::timedLine(base, 0).size();
    select(log.size() - 3);
    // Chosen again by hand, the format starts the file's times anew: nothing has read them when Go To
    // Time asks.
    session->setViewAsFormat(kFormatAppLog);
    // The lookup runs on a worker of its own, held after its first slice until the gate opens.
    auto worker = makeTaskExecutor(1, false);
    session->timeLookups().setInteractiveExecutor(worker.get());
    Gate before, after;
    worker->post(before.task());
    test::ModalAnswers answers({test::answerGoTo(std::nullopt, QStringLiteral("2026-10-06 04:49:06Z"))});
    frame->dispatchCommand(cmd::kGoToTime);
    EXPECT_EQ(answers.unanswered(), 0u);
    worker->post(after.task());
    before.open();

    EXPECT_TRUE(test::waitForQtCondition([&] { return caret() == c.first * lineBytes; }))
        << toUtf8(frame->components().status_->statusText());
    EXPECT_TRUE(session->timeLookups().timeJobRunning());
    EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Go To Time: "))
        << toUtf8(frame->components().status_->statusText());
    after.open();
    EXPECT_TRUE(test::waitForQtCondition([&] {
      return frame->components().status_->statusText().starts_with(u"Go To Time: nearest record");
    })) << toUtf8(frame->components().status_->statusText());
    EXPECT_EQ(caret(), c.nearest * lineBytes);
    EXPECT_FALSE(frame->components().status_->statusIsProblem());
    worker->shutdown(2000);
    session->timeLookups().setInteractiveExecutor(nullptr);
  }
}

TEST_F(DocumentCommandsTest, RecordStepsMoveTheCaretAndStopAtTheEnds) {
  ASSERT_NE(openIndexed("records.log", kFourLines), nullptr);
  select(14);
  frame->dispatchCommand(cmd::kNextRecord);
  EXPECT_EQ(caret(), 23u);
  EXPECT_EQ(frame->activeView()->paused, FollowState::Paused);
  frame->dispatchCommand(cmd::kPreviousRecord);
  EXPECT_EQ(caret(), 11u);

  select(36);
  frame->dispatchCommand(cmd::kNextRecord);
  EXPECT_EQ(caret(), 36u);
  EXPECT_EQ(frame->components().status_->statusText(), u"This is the last record so far.");
  select(3);
  frame->dispatchCommand(cmd::kPreviousRecord);
  EXPECT_EQ(frame->components().status_->statusText(), u"This is the first record.");
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
}

// Alt+Down and Alt+Up in the log view step by record and bring the caret's row into view, pausing the
// view as a key move does.
TEST_F(DocumentCommandsTest, AltDownAndAltUpStepByRecordInTheLogView) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(1000 + i) + "\n";
  ASSERT_NE(openIndexed("steps.log", text), nullptr);
  select(0);
  CTailView* tail = frame->activeTailView();
  ASSERT_NE(tail, nullptr);
  tail->setFocus();
  QTest::keyClick(tail, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(caret(), 10u);
  EXPECT_EQ(frame->activeView()->paused, FollowState::Paused);
  QTest::keyClick(tail, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(caret(), 0u);

  // From the last line back up: the record before it is on a row the view shows.
  select(399 * 10);
  QTest::keyClick(tail, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(caret(), 398u * 10);
  const std::uint64_t top = frame->activeView()->top;
  EXPECT_LE(top, 398u * 10);
  EXPECT_GT(top + std::uint64_t{tail->rowsPerPage()} * 10, 398u * 10);
}

TEST_F(DocumentCommandsTest, IndexCommandsStartTheirBackgroundWork) {
  const std::int64_t base = test::ticksOf(2026, 3, 1, 10, 0, 0);
  DocumentSession* session = openIndexed("index.log", test::timedLog({base, base + 10'000'000}));
  ASSERT_NE(session, nullptr);
  frame->dispatchCommand(cmd::kBuildFullLineIndex);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Building the full line index in the background (see Jobs)...");
  EXPECT_TRUE(session->lineIndexState().headWanted);

  frame->dispatchCommand(cmd::kReadFileTimes);
  EXPECT_TRUE(
      test::waitForQtCondition([&] { return session->timeSpan(false).state == TimeSpanState::complete; }));
}

TEST_F(DocumentCommandsTest, ThemeCommandsStoreTheChoiceAndRepaintInItsPalette) {
  ASSERT_NE(openIndexed("theme.log", "x\n"), nullptr);
  const auto backgroundOf = [](void (*fill)(ViewPalette&)) {
    ViewPalette palette;
    fill(palette);
    return toQColor(palette.colors[kViewBackground]);
  };
  // The bottom right corner of the log view lies past its text: background only.
  const auto paintedBackground = [&] {
    const LeafLookup leaf = frame->workspace()->layout().findLeafOf(frame->activeView()->viewId);
    CTailView* view = frame->workspaceView()->logViewOf(leaf.paneId)->tailView();
    const QImage shot = view->viewport()->grab().toImage();
    return shot.pixelColor(shot.width() - 4, shot.height() - 4);
  };
  struct Case {
    std::uint16_t id;
    std::uint8_t theme;
    QColor background;
  };
  const std::uint64_t generation = frame->renderContext()->paletteGeneration;
  for (const Case& c :
       {Case{40055, 2, backgroundOf(darkViewPalette)}, Case{40054, 1, backgroundOf(lightViewPalette)}}) {
    frame->dispatchCommand(c.id);
    EXPECT_EQ(frame->settings().appearance.theme, c.theme);
    EXPECT_TRUE(test::waitForSavedSettings(folder, [&](const Settings& saved) {
      return saved.appearance.theme == c.theme;
    })) << c.id;
    EXPECT_EQ(frame->renderContext()->color(kViewBackground), c.background) << c.id;
    EXPECT_EQ(paintedBackground(), c.background) << c.id;
    EXPECT_TRUE(checked(c.id));
    EXPECT_FALSE(checked(40053));
  }
  EXPECT_GT(frame->renderContext()->paletteGeneration, generation);
  EXPECT_NE(backgroundOf(darkViewPalette), backgroundOf(lightViewPalette));
}

TEST_F(DocumentCommandsTest, MoveTabBesideMakesANewPaneOrSaysWhyNot) {
  ASSERT_NE(openIndexed("one.log", "one\n"), nullptr);
  frame->dispatchCommand(40745);  // right
  EXPECT_EQ(frame->workspace()->layout().paneIds().size(), 1u);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The only tab of a pane cannot move beside itself - split it first, or move it to another pane");
  EXPECT_FALSE(enabled(40745));

  ASSERT_NE(openIndexed("two.log", "two\n"), nullptr);
  EXPECT_TRUE(enabled(40747));
  const std::uint32_t moved = frame->activeView()->viewId;
  frame->dispatchCommand(40747);  // bottom
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_EQ(frame->workspace()->layout().findLeafOf(moved).paneId, panes[1]);
  EXPECT_EQ(frame->workspace()->activeView()->viewId, moved);
  EXPECT_EQ(frame->workspace()->layout().split(1)->split().orientation, 1);
}

TEST_F(DocumentCommandsTest, ToolAndFocusCommandsShowTheirViews) {
  ASSERT_NE(openIndexed("tools.log", kFourLines), nullptr);
  frame->dispatchCommand(40347);
  ASSERT_NE(frame->components().bottomPanel_->toolPanel(), nullptr);
  EXPECT_TRUE(frame->settings().bottomPanel.visible);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentView()->toolKey(), u"system");
  frame->dispatchCommand(cmd::kInspectRecord);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentView()->toolKey(), u"line");

  frame->dispatchCommand(40302);
  EXPECT_TRUE(frame->settings().window.inspector);
  EXPECT_FALSE(frame->settings().window.inspectorCollapsed);
}

TEST_F(DocumentCommandsTest, MonitoringCommandsPauseEverythingAndSetARefreshMode) {
  DocumentSession* session = openIndexed("watched.log", "one\n");
  ASSERT_NE(session, nullptr);
  frame->dispatchCommand(cmd::kPauseAllMonitoring);
  EXPECT_EQ(frame->components().status_->statusText(), u"All monitoring paused");
  EXPECT_TRUE(checked(cmd::kPauseAllMonitoring));
  frame->dispatchCommand(cmd::kPauseAllMonitoring);
  EXPECT_EQ(frame->components().status_->statusText(), u"Monitoring resumed");
  EXPECT_FALSE(checked(cmd::kPauseAllMonitoring));

  // A monitored file keeps its mode in the settings as well.
  MonitoredSource monitored;
  monitored.path = session->path();
  frame->settings().monitoredSources.push_back(monitored);
  struct Case {
    std::uint16_t id;
    RefreshMode mode;
  };
  for (const Case& c : {Case{40778, {RefreshKind::Poll, 500}}, Case{40781, {RefreshKind::Poll, 5000}},
                        Case{40791, {RefreshKind::Poll, 3'600'000}}, Case{40777, {RefreshKind::Event, 0}},
                        Case{40776, {RefreshKind::Auto, 0}}}) {
    frame->dispatchCommand(c.id);
    EXPECT_EQ(frame->workspace()->refreshModeOf(session->id()), std::optional<RefreshMode>(c.mode)) << c.id;
    EXPECT_EQ(frame->settings().monitoredSources.back().refresh, c.mode) << c.id;
  }
  EXPECT_TRUE(test::waitForSavedSettings(folder, [&](const Settings& saved) {
    return !saved.monitoredSources.empty() && saved.monitoredSources.back().path == session->path() &&
           saved.monitoredSources.back().refresh == RefreshMode{RefreshKind::Auto, 0};
  }));
}

TEST_F(DocumentCommandsTest, MenuStatesFollowTheDocumentAndItsSelection) {
  for (const std::uint32_t id : {40020u, 40021u, 40024u, 40030u, 40306u, 40692u, 40690u, 40691u, 40056u,
                                 40693u, 40333u, 40341u, 40744u})
    EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(40053));
  EXPECT_TRUE(checked(40053 + frame->settings().appearance.theme));

  ASSERT_NE(openIndexed("states.log", kFourLines), nullptr);
  select(3);
  for (const std::uint32_t id :
       {40024u, 40030u, 40306u, 40692u, 40690u, 40691u, 40056u, 40693u, 40333u, 40341u})
    EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled(cmd::kCopy));
  EXPECT_FALSE(enabled(cmd::kCopyWithLineNumbers));
  select(3, 5);
  EXPECT_TRUE(enabled(cmd::kCopy));
  EXPECT_TRUE(enabled(cmd::kCopyWithLineNumbers));
  EXPECT_TRUE(enabled(cmd::kExport));
}

}  // namespace
}  // namespace qv::app
