// Metrics in the real main window: the METRICS panel listing what is collected, a Metrics View opened
// from the menus and the picker, its context menu and commands, copying a range, and readings of a
// child process that burns a processor and holds memory.

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <ctime>
#include <set>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ActiveChart.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/menus/MainMenu.h"
#include "app/metrics/IDroppedMetrics.h"
#include "app/metrics/IMetricSets.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/metricspanel/MetricsPanelModel.h"
#include "app/metricspicker/CMetricChooseDlg.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/metrics/CMetricsView.h"
#include "core/text/utf/Utf.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "support/window/MoreActionChoice.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"
#include "ui/MenuDriver.h"
#include "ui/base/QtText.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/drag/DragItem.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using namespace std::chrono_literals;

// 200 * 1024 * 1024 is 209,715,200 bytes. The same constant sizes the child's mapping and sets the
// lower bound that its working set is checked against, so the two stay in step when it changes.
constexpr std::size_t kHoldBytes = 200u * 1024 * 1024;

// A child that touches 200 MB, then keeps one processor busy until it is killed. Only calls that are
// safe after fork in a threaded process. The parent goes on once the memory is touched: under load the
// first readings of its working set would otherwise come before the memory is in it.
pid_t startBusyChild() {
  // One byte through this pipe is the whole handshake: ready[0] is the end the parent reads,
  // ready[1] the end the child writes once its memory is touched.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  // A failed fork (-1) takes this branch too, since only the child sees 0. The checks for pid > 0
  // below tell a real child from the failure.
  if (pid != 0) {
    // The parent gives up its own write end before it reads. If it kept that end open, a child
    // that died early would leave the read waiting for good; closed, the read returns 0 and held
    // stays false.
    close(ready[1]);
    char touched = 0;
    const bool held = pid > 0 && read(ready[0], &touched, 1) == 1;
    close(ready[0]);
    // A child that exists but did not report is killed and reaped here, so the caller gets -1 and
    // has nothing to clean up.
    if (pid > 0 && !held) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    return pid;
  }
  close(ready[0]);
  // An anonymous mapping takes address space but no resident pages yet. The memset below writes to
  // it all, and that is what brings the pages into the working set the test measures.
  void* memory = mmap(nullptr, kHoldBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
  // parent, which still belong to the test program. It also closes the pipe, so the parent's read
  // ends with 0.
  if (memory == MAP_FAILED) _exit(1);
  std::memset(memory, 0x5A, kHoldBytes);
  const char touched = 1;
  if (write(ready[1], &touched, 1) != 1) _exit(1);
  close(ready[1]);
  // Volatile makes every read and write of spin an effect that has to be carried out, so the
  // endless loop stays real work. The type is unsigned, so wrapping around at the top is well
  // defined.
  volatile std::uint64_t spin = 0;
  for (;;) spin = spin + 1;
}

// Anything that is not a real child is ignored, including the -1 of startBusyChild. This matters
// because kill takes 0 as the caller's own process group and -1 as every process it may signal.
void stopChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  // Reaping follows the kill, because a child that was killed but not waited for keeps its PID as
  // a zombie. The call returns when the process is gone, so readings taken afterwards concern a
  // PID that has ended.
  waitpid(pid, nullptr, 0);
}

// Gives each test a new shown main window over a new temporary folder. The helpers act as a user
// does, through the menu bar and the chart's context menu, and then read the results from the
// workspace: its active view, the document of that view and the metric service.
class FrameMetricsTest : public ::testing::Test {
 protected:
  // A failed assertion here is fatal for the set-up, so the test body does not run and can use
  // frame without checking it.
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override { frame.reset(); }

  // Opens the menu that holds the command and triggers its action. The action runs before
  // trigger() returns, so an answer to a modal dialog must be in place before this is called. The
  // assertions leave only this helper; the test goes on, which is why callers check the outcome
  // themselves.
  void chooseFromMenu(std::uint32_t id) {
    QAction* item = test::openedMenuItem(*frame->menuBar(), id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // Null when no view is active. The lookup is made anew at each call, so after another view comes
  // to the front the result is that view's document; a test that needs the earlier one keeps the
  // pointer.
  MetricsDocument* activeDocument() {
    const ViewState* view = frame->workspace()->activeView();
    return view != nullptr ? frame->workspace()->documentById(view->documentId) : nullptr;
  }
  // Needs an active view: neither lookup is checked. It returns a reference into the workspace, so
  // tests can set a field such as the selected series as well as read it. Call it again after
  // another view became active.
  MetricsViewState& activeState() {
    return frame->workspace()->findView(frame->workspace()->activeView()->viewId)->metrics;
  }

  // Triggers the Host Basics command and polls for up to 5 seconds until the active chart is there
  // and visible. The lambda stores each lookup in chart, so what is returned is the last one
  // polled, and null if no chart appeared. Tests assert on it before use.
  CMetricsView* openHostBasics() {
    chooseFromMenu(40650);
    CMetricsView* chart = nullptr;
    test::waitForQtCondition(
        [&] { return (chart = test::activeChartOf(*frame)) != nullptr && chart->isVisible(); }, 5s);
    return chart;
  }

  // Empty in two cases: the service has no series for the key, or the series has no sample yet. A
  // sample that is present can still have a quality other than Valid, so callers check that too.
  std::optional<MetricSample> newestOf(const std::u16string& key) {
    const auto series = frame->workspace()->metricService().series(key);
    return series ? series->newest : std::nullopt;
  }

  // The ids of the context menu's items, submenus included, with their enabled and checked states.
  struct MenuItem {
    // The command id as an int, to compare with the plain numbers in the tests. The states beside
    // it are copied while the menu is open, so they can be examined after it has closed.
    int id;
    bool enabled;
    bool checked;
  };
  // The menu handler is set up first and the event sent after it, because items is returned
  // straight after sendEvent and has to be filled by then. An act passed in runs while the menu is
  // open and must close it; without one, the menu is closed here.
  std::vector<MenuItem> contextMenuItems(CMetricsView& chart, const std::function<void(QMenu&)>& act = {}) {
    std::vector<MenuItem> items;
    ui::test::whenMenuOpens([&](QMenu& menu) {
      // Calls itself for each submenu, which is why it is a named std::function captured by
      // reference. An action that opens a submenu is not listed itself, only what is inside it,
      // and separators are left out.
      std::function<void(QMenu&)> collect = [&](QMenu& popup) {
        for (QAction* action : popup.actions()) {
          if (action->menu() != nullptr)
            collect(*action->menu());
          else if (!action->isSeparator())
            items.push_back(
                {static_cast<int>(commandIdOf(action)), action->isEnabled(), action->isChecked()});
        }
      };
      // Collected before act runs, so the states returned are those the menu opened with, not
      // those after a command.
      collect(menu);
      if (act)
        act(menu);
      else
        menu.close();
    });
    // The middle of the plot in viewport coordinates. The event carries the same point twice,
    // local to the viewport and mapped to the screen.
    const QPoint inside = chart.plotRect().center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, inside, chart.viewport()->mapToGlobal(inside));
    QApplication::sendEvent(chart.viewport(), &event);
    return items;
  }

  // Runs one command from the chart's context menu, as a click on its item.
  void chooseFromContextMenu(CMetricsView& chart, int id) {
    // Hands contextMenuItems an act that searches the open menu depth first and triggers the first
    // item with this id. QAction::trigger does nothing on a disabled item, so a command that was
    // not available shows in the caller's check of its effect.
    contextMenuItems(chart, [id](QMenu& menu) {
      std::function<QAction*(QMenu&)> find = [&](QMenu& popup) -> QAction* {
        for (QAction* action : popup.actions()) {
          if (action->menu() != nullptr) {
            if (QAction* inner = find(*action->menu())) return inner;
          } else if (static_cast<int>(commandIdOf(action)) == id) {
            return action;
          }
        }
        return nullptr;
      };
      QAction* item = find(menu);
      ASSERT_NE(item, nullptr) << id;
      menu.setActiveAction(item);
      item->trigger();
      menu.close();
    });
  }

  // Declared before frame and so destroyed after it: the window is gone before its folder is. One
  // test also builds a second window on this folder to see what the first one saved.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

// Host Basics is collected for two users at once, the view and the panel's own list, and must
// still give four rows. The test then narrows the panel, pauses it and takes the metrics off the
// own list, checking each time which part changes and which goes on.
TEST_F(FrameMetricsTest, ThePanelListsEveryCollectedCounterLive) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  chooseFromMenu(40648);
  CMetricsPanel* panel = test::toolViewOf<CMetricsPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->active());
  // Host Basics on the panel's own list as well: one series each, collected for both.
  panel->runHeaderAction(CMetricsPanel::kActionHostBasics);
  // The badge counts the panel's own list, not its rows: further down it becomes empty while the
  // four rows stay for the view.
  EXPECT_EQ(panel->badge(), u"4");
  const MetricSet host = hostBasicsSet();
  // Polled until the whole table is right: as many rows as the set has metrics, in the set's
  // order, each naming both users, and a value in the memory row. A mismatch only means not yet,
  // until the wait runs out.
  const auto rowsShowValues = [&] {
    const auto& rows = panel->model()->rows();
    if (rows.size() != host.metrics.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].info.definition.key != host.metrics[i].key) return false;
      if (panel->model()->cellText(static_cast<int>(i), MetricsPanelModel::CollectedFor) !=
          u"Metrics: Host Basics, METRICS panel \u00B7 every 1 s")
        return false;
    }
    // The memory row has a value once the first pass read it.
    return panel->model()->cellText(1, MetricsPanelModel::Now) != u"-";
  };
  // The text after << is built only when the wait fails, so it shows the table as it was at the
  // end of the 20 seconds.
  EXPECT_TRUE(test::waitForQtCondition(rowsShowValues, 20s))
      << panel->model()->rows().size() << " rows; "
      << ui::toQString(panel->model()->cellText(0, MetricsPanelModel::CollectedFor)).toStdString() << "; "
      << ui::toQString(panel->model()->cellText(1, MetricsPanelModel::Now)).toStdString();
  EXPECT_NE(panel->statusLine().find(u"LIVE  \u00B7  4 metrics collected (4 here, every 1 s)"),
            std::u16string::npos)
      << ui::toQString(panel->statusLine()).toStdString();
  // "Collected for" and the other columns are whole while some column has room to spare.
  EXPECT_EQ(test::cutColumnsBesideSpare(*panel->list(), *panel->list()->horizontalHeader()),
            std::vector<std::string>{});
  // However narrow the panel, a header is never cut while the headers would fit side by side.
  for (const int width : {1100, 700, 520}) {
    // Only the width changes. The events are processed before measuring, so the columns are laid
    // out for the new width when their headers are checked.
    panel->resize(width, panel->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(test::cutColumnHeaders(*panel), std::vector<std::string>{}) << width;
  }

  // Pausing the display leaves the rows as they were while collection goes on.
  panel->runHeaderAction(CMetricsPanel::kActionPause);
  const std::int64_t shownNow = panel->model()->now();
  const std::uint64_t passes = frame->workspace()->metricService().statusSummary().passes;
  // More than passes + 1 means two further passes: with 7 passes at the pause, the wait ends at 9.
  // That shows the collection going on, so an unchanged now() in the model is due to the pause and
  // not to a lack of new data.
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return frame->workspace()->metricService().statusSummary().passes > passes + 1; }, 10s));
  EXPECT_EQ(panel->model()->now(), shownNow);
  // rfind with position 0 can match only at the start, so the comparison with 0 means "begins
  // with".
  EXPECT_EQ(panel->statusLine().rfind(u"PAUSED - collection continues", 0), 0u);
  // The same action ends the pause. The model's time is compared right away with no wait, so
  // resuming itself has to bring the display up to date.
  panel->runHeaderAction(CMetricsPanel::kActionPause);
  EXPECT_GT(panel->model()->now(), shownNow);

  // Removing the list's rows takes them off the own list; the view still collects them.
  panel->selectAll();
  QTest::keyClick(panel->list(), Qt::Key_Delete);
  EXPECT_EQ(panel->badge(), u"");
  // The view still wants the same four series, so the rows remain; what goes is ", METRICS panel"
  // in the text of who they are collected for.
  EXPECT_EQ(panel->model()->rows().size(), host.metrics.size());
  EXPECT_EQ(panel->model()->cellText(0, MetricsPanelModel::CollectedFor),
            u"Metrics: Host Basics \u00B7 every 1 s");
}

// The panel's header buttons follow its rows as they come and go: Open, Remove and Copy are grayed with
// none, enabled once the collection brings some, and grayed again when every row is removed.
TEST_F(FrameMetricsTest, ThePanelsHeaderButtonsFollowItsRows) {
  // No Metrics View is opened in this test, so nothing is collected at the start and the panel
  // begins without rows.
  chooseFromMenu(40648);
  CMetricsPanel* panel = test::toolViewOf<CMetricsPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->model()->rows().empty());
  // The buttons belong to the tool panel that hosts the metrics panel in the bottom area, so they
  // are looked up there and not in CMetricsPanel.
  CToolPanel& header = *frame->components().bottomPanel_->toolPanel();
  // A button that is not found counts as not enabled. allEnabled(true) therefore asks for all
  // three buttons to be there and enabled.
  const auto enabled = [&](std::int32_t action) {
    QWidget* button = test::headerButtonOf(header, action);
    return button != nullptr && button->isEnabled();
  };
  const auto allEnabled = [&](bool expected) {
    return enabled(CMetricsPanel::kActionOpen) == expected &&
           enabled(CMetricsPanel::kActionRemove) == expected &&
           enabled(CMetricsPanel::kActionCopy) == expected;
  };
  EXPECT_TRUE(allEnabled(false));

  // The text is the item's full text, with the & that marks its access key.
  ASSERT_TRUE(test::chooseMoreAction(header, QStringLiteral("Add &Host Basics")));
  ASSERT_TRUE(test::waitForQtCondition([&] { return !panel->model()->rows().empty(); }, 20s));
  EXPECT_TRUE(allEnabled(true));

  // Off the own list they stay as stopped rows; removed again they are gone.
  for (int pass = 0; pass < 2; ++pass) {
    // Focus and Ctrl+A are repeated in each pass, so the second Delete acts on the rows that are
    // left whatever the first one did to the selection.
    panel->list()->setFocus();
    QTest::keyClick(panel->list(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(panel->list(), Qt::Key_Delete);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->model()->rows().empty(); }, 10s))
      << panel->model()->rows().size();
  EXPECT_TRUE(allEnabled(false));
}

// Selects one metric that Host Basics has and one that it lacks, adds both to that view from the
// panel's menu, and expects only the missing one to be added. Copy is then run on one row to show
// that the row list keeps its size.
TEST_F(FrameMetricsTest, ThePanelsMenuAddsSelectedMetricsToAnOpenViewAndCopiesThem) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  // The id and the document are taken now, because the second view opened below comes to the front
  // and the active view is then another one.
  const std::uint32_t hostView = frame->workspace()->activeView()->viewId;
  MetricsDocument* host = activeDocument();
  ASSERT_NE(host, nullptr);
  // A second view collects what Host Basics does not: paging among it.
  const MetricSet* pressure = findMetricSet(u"builtin:system-pressure");
  ASSERT_NE(pressure, nullptr);
  // Opened through the interface for dropped metrics rather than a menu command, with the set's
  // own name and metrics.
  test::peerOf<IDroppedMetrics>(*frame).openMetricsViewFor(pressure->name, pressure->metrics, 1000);
  chooseFromMenu(40648);
  CMetricsPanel* panel = test::toolViewOf<CMetricsPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  // Searches the current rows and gives -1 when the counter is not listed. It is asked again at
  // each use instead of keeping a number, because rows can come and go as views and collection
  // change.
  const auto rowOf = [&](std::u16string_view counter) {
    const auto& rows = panel->model()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].info.definition.counter == counter) return static_cast<int>(i);
    return -1;
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return rowOf(u"Pages/sec") >= 0; }, 10s));
  // The old selection is cleared first, since Select adds to what is selected. The Rows flag
  // widens each index in column 0 to its whole row.
  const auto selectRows = [&](std::initializer_list<std::u16string_view> counters) {
    panel->list()->clearSelection();
    for (const std::u16string_view counter : counters)
      panel->list()->selectionModel()->select(panel->list()->model()->index(rowOf(counter), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  };
  // Finds an item by its exact text, submenus included, and runs it. The text has to contain
  // everything the action's text does, such as the & and the tab with the shortcut in
  // "&Copy\tCtrl+C". The handler is set up before the event that opens the menu.
  const auto runPanelMenu = [&](const QString& text) {
    ui::test::whenMenuOpens([text](QMenu& menu) {
      std::function<QAction*(QMenu&)> find = [&](QMenu& popup) -> QAction* {
        for (QAction* action : popup.actions()) {
          if (action->menu() != nullptr) {
            if (QAction* inner = find(*action->menu())) return inner;
          } else if (action->text() == text) {
            return action;
          }
        }
        return nullptr;
      };
      QAction* item = find(menu);
      ASSERT_NE(item, nullptr) << text.toStdString();
      ASSERT_TRUE(item->isEnabled()) << text.toStdString();
      menu.setActiveAction(item);
      item->trigger();
      menu.close();
    });
    // A fixed point near the list's top left corner, whichever rows are selected. The results
    // expected below follow from the selection, not from the row under this point.
    const QPoint inside(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, panel->list()->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(panel->list()->viewport(), &event);
  };

  selectRows({u"Pages/sec", u"Available Bytes"});
  // The menu lists an open view under its display name, so the same string serves to find the item
  // and to check the status text.
  const std::u16string hostName = frame->workspace()->displayNameOf(hostView);
  runPanelMenu(ui::toQString(hostName));
  // Four metrics of Host Basics plus Pages/sec make five. Available Bytes was among the four, so
  // it is counted as already there, and the new metric stands last, at index 4.
  ASSERT_EQ(host->metrics().size(), 5u);
  EXPECT_EQ(host->metrics()[4].counter, u"Pages/sec");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Added 1 metric to " + hostName + u" - 1 was there already.");

  // Copy copies the rows; it never removes anything.
  const std::size_t rows = panel->model()->rows().size();
  selectRows({u"Pages/sec"});
  // Emptied first, so text left from before cannot pass for the copied row.
  QApplication::clipboard()->clear();
  runPanelMenu(QStringLiteral("&Copy\tCtrl+C"));
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Paging")))
      << QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(panel->model()->rows().size(), rows);
}

// Rows pressed and moved with the mouse are dragged as metrics: onto the Metrics View in front they join
// it, onto a pane's edge they open in a new Metrics View there. A selected row drags the whole selection;
// a row outside it drags itself alone.
TEST_F(FrameMetricsTest, RowsDraggedOutOfThePanelJoinTheViewTheyAreDroppedOnOrOpenANewOne) {
  ASSERT_NE(openHostBasics(), nullptr);
  const MetricSet* pressure = findMetricSet(u"builtin:system-pressure");
  ASSERT_NE(pressure, nullptr);
  test::peerOf<IDroppedMetrics>(*frame).openMetricsViewFor(pressure->name, pressure->metrics, 1000);
  chooseFromMenu(40648);
  CMetricsPanel* panel = test::toolViewOf<CMetricsPanel>(*frame);
  ASSERT_NE(panel, nullptr);
  const auto rowOf = [&](std::u16string_view counter) {
    const auto& rows = panel->model()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].info.definition.counter == counter) return static_cast<int>(i);
    return -1;
  };
  // Both rows must exist before any drag, because rowCentre and keyOf turn the row number straight
  // into a position and an index.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return rowOf(u"Disk Bytes/sec") >= 0 && rowOf(u"Pages/sec") >= 0; }, 10s));
  QTableView* list = panel->list();
  // Scrolls the row into view before asking for its rectangle; a row scrolled out of sight would
  // give a point outside the viewport, where a mouse press would not reach it.
  const auto rowCentre = [&](std::u16string_view counter) {
    const QModelIndex index = list->model()->index(rowOf(counter), 0);
    list->scrollTo(index);
    return list->visualRect(index).center();
  };

  // The drag loop delivers the data to the window where the pointer is let go.
  std::vector<std::optional<SourceDrag>> dragged;
  // In the window's coordinates. While it is empty, a drag is recorded and then ends without a
  // drop.
  std::optional<QPoint> dropAt;
  std::u16string hoverLabel;
  // Stands in for the drag loop, so the test does not depend on a pointer moving across the
  // screen. It owns the data until it returns; the two events borrow the raw pointer within that
  // time.
  panel->dragRunner = [&](std::unique_ptr<QMimeData> data) {
    auto drag = parseSourceDrag(
        ui::fromQString(QString::fromUtf8(data->data(QString::fromLatin1(kSourceDragFormat)))));
    dragged.push_back(drag ? std::optional<SourceDrag>(std::move(*drag)) : std::nullopt);
    if (!dropAt) return false;
    QDragEnterEvent over(*dropAt, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &over);
    // Read between the enter and the drop, because the drop puts its own outcome in the status
    // text. This is what the user reads while still holding the button.
    hoverLabel = frame->components().status_->statusText();
    QDropEvent drop(QPointF(*dropAt), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &drop);
    // Tells the panel whether the window took the drop, as the result of a real drag would.
    return drop.isAccepted();
  };
  // Two moves: one pixel stays below the distance that starts a drag, the next goes 20 pixels
  // beyond it. With a start distance of 10 and a press at x = 100, the moves go to 101 and 130.
  // The release is at the last point.
  const auto pressAndMove = [&](QPoint from) {
    // Along the row: letting go there would be a click on it, were the drag not taken.
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 20, 0);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(list->viewport(), from + QPoint(1, 0));
    QTest::mouseMove(list->viewport(), to);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
  };
  // Gives the keys in the order dragged and checks on the way that each item is a metric. A drag
  // that could not be parsed gives an empty list, which then fails the comparison with the
  // expected keys.
  const auto keysOf = [](const std::optional<SourceDrag>& drag) {
    std::vector<std::u16string> keys;
    if (drag)
      for (const DragItem& item : drag->items) {
        EXPECT_EQ(item.kind, DragItemKind::Metric);
        keys.push_back(item.text);
      }
    return keys;
  };
  // The counter must have a row: the -1 of rowOf would become a huge index here.
  const auto keyOf = [&](std::u16string_view counter) {
    return panel->model()->rows()[static_cast<std::size_t>(rowOf(counter))].info.definition.key;
  };

  // One row onto the middle of the chart in front: it joins that chart, and the label said so.
  CMetricsView* front = test::activeChartOf(*frame);
  ASSERT_NE(front, nullptr);
  // Document, size and name are taken before the drop, so the comparison afterwards is with the
  // view that was in front when the drag began.
  MetricsDocument* shown = activeDocument();
  ASSERT_NE(shown, nullptr);
  const std::size_t before = shown->metrics().size();
  const std::u16string shownName =
      frame->workspace()->displayNameOf(frame->workspace()->activeView()->viewId);
  // Mapped to the window, since the events are sent to the frame and not to the chart.
  const QPoint center = front->mapTo(frame.get(), front->rect().center());
  // Paints at once, so the lanes are laid out for the present size before the next line asks which
  // one lies under the point.
  front->repaint();
  const auto lane = front->laneRectAt(frame->mapToGlobal(center));
  ASSERT_TRUE(lane.has_value()) << "the chart's middle lies on a lane";
  // The label depends on the unit of the lane that happens to be in the middle, so the expected
  // text is built from it. For a bytes/s lane it ends in "its own lane (One Lane per Unit is
  // off)"; for a lane whose unit has no text it ends in "not on this count axis".
  std::u16string expected = u"Add 1 metric to " + shownName;
  {
    // A rate of bytes never shares another unit's axis.
    const std::u16string laneUnit(metricUnitText(lane->unit));
    expected +=
        lane->unit == MetricUnit::BytesPerSecond
            ? u" - its own lane (One Lane per Unit is off)"
            : u" - its own bytes/s lane, not on this " + (laneUnit.empty() ? u"count" : laneUnit) + u" axis";
  }
  dropAt = center;
  pressAndMove(rowCentre(u"Disk Bytes/sec"));
  ASSERT_EQ(dragged.size(), 1u);
  EXPECT_EQ(keysOf(dragged[0]), std::vector<std::u16string>{keyOf(u"Disk Bytes/sec")});
  EXPECT_EQ(hoverLabel, expected);
  // The drop adds one metric to the view in front, and the next check shows that it goes to the
  // end of the list.
  ASSERT_EQ(shown->metrics().size(), before + 1);
  EXPECT_EQ(shown->metrics().back().counter, u"Disk Bytes/sec");

  // Two selected rows, pressed on one of them, onto the pane's right edge: both open in a new split.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(u"Pages/sec"));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(u"Disk Bytes/sec"));
  ASSERT_EQ(panel->selectedRows().size(), 2u);
  // Read in the panel's row order before the drag. The dragged items and the metrics of the new
  // view are both compared with this list, so their order counts as well.
  std::vector<std::u16string> selectedKeys;
  for (const int row : panel->selectedRows())
    selectedKeys.push_back(panel->model()->rows()[static_cast<std::size_t>(row)].info.definition.key);
  // Five pixels inside the chart's right edge at half its height. This close to the edge the drop
  // means a new split, where the middle of the chart meant joining it.
  dropAt = front->mapTo(frame.get(), QPoint(front->width() - 5, front->height() / 2));
  pressAndMove(rowCentre(u"Pages/sec"));
  ASSERT_EQ(dragged.size(), 2u);
  EXPECT_EQ(keysOf(dragged[1]), selectedKeys);
  EXPECT_EQ(hoverLabel, u"Open 2 metrics in a new Metrics View in a new split on the right");
  EXPECT_EQ(panel->selectedRows().size(), 2u) << "letting go after a drag is not a click on the row";
  // One pane before, two now. The active document below is therefore that of the new view, and its
  // metrics are those dragged.
  ASSERT_EQ(frame->workspace()->layout().paneIds().size(), 2u);
  ASSERT_NE(activeDocument(), nullptr);
  std::vector<std::u16string> opened;
  for (const MetricDefinition& metric : activeDocument()->metrics()) opened.push_back(metric.key);
  EXPECT_EQ(opened, selectedKeys);

  // A row outside the selection is dragged alone and becomes the selection.
  dropAt.reset();
  const int outside = rowOf(u"Available Bytes");
  ASSERT_GE(outside, 0);
  pressAndMove(rowCentre(u"Available Bytes"));
  ASSERT_EQ(dragged.size(), 3u);
  EXPECT_EQ(keysOf(dragged[2]), std::vector<std::u16string>{keyOf(u"Available Bytes")});
  EXPECT_EQ(panel->selectedRows(), std::vector<int>{rowOf(u"Available Bytes")});
}

// Compares the complete set of commands in the chart's menu, then which of them are enabled on a
// chart just opened, and then runs many of them one after another. The later steps build on the
// earlier ones: a series is selected, hidden, shown, coloured and at last removed.
TEST_F(FrameMetricsTest, TheViewMenuHoldsOnlyTheChartsCommandsAndEachDoesWhatItSays) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  const std::vector<MenuItem> items = contextMenuItems(*chart);
  std::set<int> ids;
  for (const MenuItem& item : items) ids.insert(item.id);
  const std::set<int> offered = {40041, 40656, 40657, 40658, 40659, 40660, 40661, 40654, 40655, 40653, 40668,
                                 40664, 40662, 40663, 40684, 40732, 40733, 40734, 40735, 40736, 40737, 40738,
                                 40739, 40740, 40741, 40685, 40686, 40742, 40687, 40688, 40689, 40665, 40666,
                                 40667, 40649, 40670, 40671, 40672, 40673, 40674, 40675, 40683};
  // Equal sets, so an item too many fails just as a missing one does.
  EXPECT_EQ(ids, offered);
  for (const MenuItem& item : items) {
    // Nothing needs a selected series, a range or a cursor yet: those items are disabled.
    const bool needsMore = item.id == 40653 || item.id == 40664 || item.id == 40742 || item.id == 40665 ||
                           item.id == 40666 || item.id == 40667 || item.id == 40686 || item.id == 40683 ||
                           (item.id >= 40732 && item.id <= 40741) || item.id == 40684 || item.id == 40685;
    // Checked in both directions: the items that need more must be disabled, and the others must
    // be enabled.
    EXPECT_EQ(item.enabled, !needsMore) << item.id;
  }

  // A command and the condition that must hold right after it; there is no waiting between the
  // two.
  struct Step {
    int id;
    std::function<bool()> done;
  };
  MetricsDocument* document = activeDocument();
  ASSERT_NE(document, nullptr);
  // The span is set to 600'000'000 first and to 300'000'000 second, so the second result cannot be
  // left over from the first step. The steps share one chart and run in this order.
  const Step steps[] = {
      {40657, [&] { return activeState().span == 600'000'000; }},
      {40654, [&] { return activeState().span == 300'000'000; }},
      {40662, [&] { return document->styles().overlay; }},
      {40663, [&] { return activeState().fit; }},
      {40671, [&] { return document->intervalMs() == 2000; }},
      {40688, [&] { return frame->settings().metrics.counterNames == 1; }},
  };
  for (const Step& step : steps) {
    chooseFromContextMenu(*chart, step.id);
    EXPECT_TRUE(step.done()) << step.id;
  }

  // A hovered series names its counter in English and by its path.
  EXPECT_EQ(chart->tooltipText(1).substr(chart->tooltipText(1).find(u'\n') + 1),
            u"English: Memory \\ Available Bytes\n\\Memory\\Available Bytes");

  // A series selected by a click: hide it, show all, colour it, remove it.
  activeState().selected = 1;
  chooseFromContextMenu(*chart, 40665);
  // Hidden series are remembered by the metric's key, not by position, so the index is turned into
  // its key for the comparison.
  EXPECT_EQ(activeState().hidden, std::vector<std::u16string>{document->metrics()[1].key});
  chooseFromContextMenu(*chart, 40666);
  EXPECT_TRUE(activeState().hidden.empty());
  chooseFromContextMenu(*chart, 40733);
  EXPECT_TRUE(document->styles().get(document->metrics()[1].key).hasColor);
  {
    // Set up before the command, since the colour dialog is modal and the command returns only
    // after it is closed. unanswered() at 0 shows that the dialog did appear.
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* colors = qobject_cast<QColorDialog*>(&dialog);
      ASSERT_NE(colors, nullptr);
      colors->setCurrentColor(QColor(0x12, 0x34, 0x56));
      colors->accept();
    }});
    chooseFromContextMenu(*chart, 40685);
    EXPECT_EQ(answers.unanswered(), 0u);
    // Red is the high byte: 0x12, 0x34 and 0x56 become 0x123456, the same form the menu shows as
    // #123456.
    EXPECT_EQ(document->styles().get(document->metrics()[1].key).color, 0x123456u);
  }
  // The colour items are the picker's own: Auto, the palette by name, and a colour of the user's own
  // named by its value and checked (marked * here).
  QStringList colorItems;
  // Passes its own act, which reads the items of the colour submenu and closes the menu without
  // running any. The submenu is found by the start of its text, because the rest of the text goes
  // on after the colon.
  contextMenuItems(*chart, [&colorItems](QMenu& menu) {
    for (QAction* action : menu.actions())
      if (action->menu() != nullptr && action->text().startsWith(QStringLiteral("Ser&ies Color: ")))
        for (QAction* item : action->menu()->actions())
          if (!item->isSeparator()) colorItems << item->text() + (item->isChecked() ? "*" : "");
    menu.close();
  });
  EXPECT_EQ(colorItems, (QStringList{"&Auto (the palette's color)", "Blue", "Orange", "Red", "Teal", "Green",
                                     "Yellow", "Purple", "Pink", "Brown", "Gray", "&Custom... (#123456)*",
                                     "&Reset All Series to Auto"}));
  // Kept before the removal: afterwards index 1 holds the metric that was third, so the key must
  // differ. The title is now made from the count, since the metrics are no longer those of Host
  // Basics.
  const std::u16string removed = document->metrics()[1].key;
  chooseFromContextMenu(*chart, 40667);
  ASSERT_EQ(document->metrics().size(), 3u);
  EXPECT_NE(document->metrics()[1].key, removed);
  EXPECT_EQ(document->title(), u"3 counters");
}

// Tells a frozen display from stopped collection: while the chart is paused, the sample count has
// to grow and the end of the window has to stay. Go Live then has to move the end on.
TEST_F(FrameMetricsTest, PauseStopsTheChartAndGoLiveResumesIt) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  const std::uint32_t viewId = frame->workspace()->activeView()->viewId;
  EXPECT_EQ(
      frame->tabTooltip(viewId),
      u"Metrics: Host Basics\n4 metrics, every 1 s\n\nCPU (total)\nAvailable memory\nCommitted memory\nDisk "
      u"throughput\n\nLIVE - following the newest samples");
  chooseFromContextMenu(*chart, 40041);
  EXPECT_FALSE(activeState().live);
  EXPECT_TRUE(frame->tabTooltip(viewId).ends_with(u"\n\nPAUSED - collection continues"));
  // Drawn once after the pause, so frozen is the window end of a paused chart and not of the last
  // live drawing.
  chart->viewport()->repaint();
  const std::int64_t frozen = chart->windowEnd();
  // Collection goes on: two new samples come in, which a live chart would move its end to.
  const std::u16string key = hostBasicsSet().metrics[0].key;
  // Counts from the service, which does not depend on the chart. A series that does not exist
  // counts as 0.
  const auto samples = [&]() -> std::uint64_t {
    const auto series = frame->workspace()->metricService().series(key);
    return series ? series->sampleCount : 0;
  };
  const std::uint64_t pausedAt = samples();
  ASSERT_TRUE(test::waitForQtCondition([&] { return samples() >= pausedAt + 2; }));
  chart->viewport()->repaint();
  EXPECT_EQ(chart->windowEnd(), frozen);
  // The context menu now offers Go Live.
  std::set<int> ids;
  for (const MenuItem& item : contextMenuItems(*chart)) ids.insert(item.id);
  // One place in the menu for two commands: 40041 is offered while the chart is live and 40040
  // while it is paused, not both together.
  EXPECT_TRUE(ids.count(40040) == 1 && ids.count(40041) == 0);
  chooseFromContextMenu(*chart, 40040);
  EXPECT_TRUE(activeState().live);
  // Repaints at each poll before reading the window end, so the value compared belongs to a
  // current drawing.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    chart->viewport()->repaint();
    return chart->windowEnd() > frozen;
  }));
}

// A click sets the cursor left of the first sample; after Space, + and End the chart is live again and
// every lane's row reads the newest value, not the cursor's "no sample yet".
TEST_F(FrameMetricsTest, GoingLiveAfterACursorShowsTheNewestValues) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  const std::u16string key = hostBasicsSet().metrics[0].key;
  // A valid sample must exist before the click. Otherwise "no sample yet" would be true of the
  // whole series and would say nothing about where the cursor is.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto series = frame->workspace()->metricService().series(key);
    return series && series->newest && series->newest->quality == MetricQuality::Valid;
  }));
  chart->viewport()->repaint();
  const QRectF plot = chart->plotRect();
  // Two pixels inside the left edge, the earliest time shown. Collection started moments ago, so
  // the samples lie further to the right.
  const QPoint left(static_cast<int>(plot.left()) + 2, static_cast<int>(plot.center().y()));
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, left);
  ASSERT_TRUE(activeState().cursor.has_value());
  ASSERT_EQ(chart->seriesRowTexts(0).state, u"no sample yet");  // nothing at or before the cursor
  QTest::keyClick(chart, Qt::Key_Space);
  EXPECT_FALSE(activeState().live);
  QTest::keyClick(chart, Qt::Key_Plus);
  // End does two things that are checked below: the chart is live again and the cursor is gone.
  // With the cursor still set, the rows would go on reading the values at its time.
  QTest::keyClick(chart, Qt::Key_End);
  EXPECT_TRUE(activeState().live);
  EXPECT_FALSE(activeState().cursor.has_value());
  for (std::size_t i = 0; i < hostBasicsSet().metrics.size(); ++i) {
    const CMetricsView::SeriesRowTexts row = chart->seriesRowTexts(i);
    EXPECT_NE(row.state, u"no sample yet") << i;
  }
  // Only the first series was waited for until it had a valid sample, so only its row is required
  // to show a value.
  EXPECT_FALSE(chart->seriesRowTexts(0).value.empty());
}

// Runs the same pause and resume from the menu bar. The check marks are read from the opened menu
// after each change, so they have to follow the state of the active chart, and exactly one of the
// two is checked while it is live and while it is paused.
TEST_F(FrameMetricsTest, TheMenuBarsPauseAndGoLiveShowAndSetTheChartsLiveState) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  const std::uint32_t viewId = frame->workspace()->activeView()->viewId;
  EXPECT_TRUE(test::openedMenuItemChecked(*frame->menuBar(), cmd::kGoLive));
  EXPECT_FALSE(test::openedMenuItemChecked(*frame->menuBar(), cmd::kPause));

  chooseFromMenu(cmd::kPause);
  EXPECT_FALSE(activeState().live);
  EXPECT_TRUE(frame->tabTooltip(viewId).ends_with(u"\n\nPAUSED - collection continues"));
  EXPECT_TRUE(test::openedMenuItemChecked(*frame->menuBar(), cmd::kPause));
  EXPECT_FALSE(test::openedMenuItemChecked(*frame->menuBar(), cmd::kGoLive));

  chooseFromMenu(cmd::kGoLive);
  EXPECT_TRUE(activeState().live);
  EXPECT_TRUE(test::openedMenuItemChecked(*frame->menuBar(), cmd::kGoLive));
}

TEST_F(FrameMetricsTest, ARangeIsCopiedAsTextWithTheStatisticsOfEverySeries) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  const std::u16string memoryKey = hostBasicsSet().metrics[1].key;
  // Waits for two samples of the memory series, so the range contains more than a single reading
  // to take minimum and delta from.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] {
        const auto series = frame->workspace()->metricService().series(memoryKey);
        return series && series->sampleCount >= 2;
      },
      10s));
  chart->viewport()->repaint();
  const QRectF plot = chart->plotRect();
  const int y = static_cast<int>(plot.center().y());
  // Drags across almost the whole plot at half its height, from two pixels inside the left edge to
  // one inside the right, with a stop in the middle. The range then covers the samples collected
  // so far.
  QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, QPoint(static_cast<int>(plot.left()) + 2, y));
  QTest::mouseMove(chart->viewport(), QPoint(static_cast<int>(plot.center().x()), y));
  QTest::mouseMove(chart->viewport(), QPoint(static_cast<int>(plot.right()) - 1, y));
  QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {}, QPoint(static_cast<int>(plot.right()) - 1, y));
  ASSERT_TRUE(activeState().range.has_value());
  QApplication::clipboard()->clear();
  QTest::keyClick(chart->viewport(), Qt::Key_C, Qt::ControlModifier);
  // The lines end in CR LF. Skipping empty parts drops the piece after a final line end, so the
  // count below is of lines with text.
  QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // A series' gaps in the range (a counter warming up has no value at first) follow its statistics.
  const QRegularExpression gapLine(
      QStringLiteral("\tgap .+ - .+ \\(.+\\)\t(noSamples|processRestarted|noValue)$"));
  for (const QString& line : lines) {
    if (line.contains(QStringLiteral("\tgap "))) {
      EXPECT_TRUE(gapLine.match(line).hasMatch()) << line.toStdString();
    }
  }
  // Taken out after their form was checked, because how many gaps there are depends on timing.
  // What is left is fixed: one heading and four series, so lines[2] is the second series,
  // Available memory.
  lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("\tgap ")); });
  ASSERT_EQ(lines.size(), 5) << QApplication::clipboard()->text().toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral(" - ")) && lines[0].endsWith(QStringLiteral(")")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Available memory\tmin "))) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains(QStringLiteral("\tdelta ")));
}

// The System view's Metrics... header button is View > Metrics...: it opens the counter picker, and its
// tooltip names what this computer has.
TEST_F(FrameMetricsTest, TheSystemViewsMetricsButtonOpensTheCounterPicker) {
  chooseFromMenu(40347);
  CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  ASSERT_NE(panel, nullptr);
  // The button is looked up by the id of its header action, 2, the same id whose tooltip is
  // checked below.
  QWidget* button = test::headerButtonOf(*panel, 2);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  for (const HeaderAction& action : panel->actions()) {
    if (action.id == 2) {
      EXPECT_EQ(action.tooltip.find(u"Windows"), std::u16string::npos) << toUtf8(action.tooltip);
    }
  }
  bool picker = false;
  QString title;
  // The dialog is examined while it is open and closed from here, which lets the mouse click below
  // return. The findings are kept in variables outside and checked after that.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    picker = dynamic_cast<CMetricPickerDlg*>(&dialog) != nullptr;
    title = dialog.windowTitle();
    dialog.close();
  }});
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(picker);
  // The counters are this system's, read from /proc and /sys.
  EXPECT_EQ(title, QStringLiteral("Metrics - Performance Counters"));
}

// Follows a real process from the picker to the chart and past its end. Both counters are pinned
// to its PID, so each reading can be tied to what the child does: one busy thread, 200 MB touched,
// then killed.
TEST_F(FrameMetricsTest, ThePickerChartsAProcesssProcessorAndMemoryAndMarksItGoneWhenItExits) {
  // Started before the picker opens, so the process is already running when the picker reads its
  // list of instances.
  const pid_t child = startBusyChild();
  ASSERT_GT(child, 0);
  test::ModalAnswers answers({[child](QWidget& dialog) {
    auto* picker = dynamic_cast<CMetricPickerDlg*>(&dialog);
    ASSERT_NE(picker, nullptr);
    // The catalogue is read on the executor: the lists fill when its answers arrive.
    ASSERT_TRUE(test::waitForQtCondition([&] { return picker->objectList()->count() > 0; }, 10s));
    picker->selectObject(u"Process");
    // The entry begins with the process name, so it is matched by its end. For PID 4321 that end
    // is "  (PID 4321)", and the opening bracket keeps a longer PID with the same last digits from
    // matching.
    const QString childEntry = QStringLiteral("  (PID %1)").arg(child);
    // Both lists have to be filled: the counters of the chosen object and the instances with the
    // child among them. Selecting earlier would find nothing to select.
    ASSERT_TRUE(test::waitForQtCondition(
        [&] {
          return !picker->counterList()
                      ->findItems(QStringLiteral("Working Set"), Qt::MatchExactly)
                      .isEmpty() &&
                 !picker->instanceList()->findItems(childEntry, Qt::MatchEndsWith).isEmpty();
        },
        10s));
    for (const char* counter : {"% Processor Time", "Working Set"})
      for (QListWidgetItem* item :
           picker->counterList()->findItems(QString::fromLatin1(counter), Qt::MatchExactly))
        item->setSelected(true);
    // Pinning is chosen before Add, so the metrics added carry the PID. The policy and the PID are
    // checked on the document once the picker has closed.
    QTest::mouseClick(picker->pinButton(), Qt::LeftButton);
    for (QListWidgetItem* item : picker->instanceList()->findItems(childEntry, Qt::MatchEndsWith))
      item->setSelected(true);
    QTest::mouseClick(picker->addButton(), Qt::LeftButton);
    // Two counters for one instance give two metrics.
    EXPECT_EQ(picker->selection().size(), 2u);
    // Each selected row says whether this computer has it before anything is collected.
    ASSERT_EQ(picker->selectedList()->topLevelItemCount(), 2);
    EXPECT_EQ(picker->selectedList()->topLevelItem(0)->text(3), QStringLiteral("available"));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
  }});
  chooseFromMenu(40649);
  EXPECT_EQ(answers.unanswered(), 0u);
  MetricsDocument* document = activeDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->metrics().size(), 2u);
  // Copies, so the keys used in the waits below do not depend on the document's list staying as it
  // is.
  const MetricDefinition cpu = document->metrics()[0];
  const MetricDefinition memory = document->metrics()[1];
  EXPECT_EQ(cpu.policy, MetricPolicy::PinPid);
  EXPECT_EQ(cpu.pid, static_cast<std::uint32_t>(child));
  EXPECT_EQ(cpu.normalize, MetricNormalize::Machine);

  // One processor kept busy reads as a share of the machine, never more than one processor's: how much
  // of it the child gets depends on the machine's load, so no lower bound is set. The memory it touched
  // is in its working set.
  const double oneProcessor = 100.0 / frame->workspace()->metricProvider()->processorCount();
  double busiest = 0;
  EXPECT_TRUE(test::waitForQtCondition(
      [&] {
        // Samples that are not valid are passed over. The wait ends with the first value above 0,
        // since any processor time at all shows that the child is being measured.
        if (const auto sample = newestOf(cpu.key); sample && sample->quality == MetricQuality::Valid)
          busiest = std::max(busiest, sample->value);
        return busiest > 0;
      },
      15s));
  EXPECT_LT(busiest, 1.5 * oneProcessor);
  std::optional<MetricSample> held;
  ASSERT_TRUE(test::waitForQtCondition(
      [&] {
        held = newestOf(memory.key);
        return held && held->quality == MetricQuality::Valid;
      },
      15s));
  // Nine tenths of 209,715,200 is 188,743,680 bytes. The child does not give memory back, so one
  // valid reading is enough.
  EXPECT_GT(held->value, 0.9 * kHoldBytes);

  stopChild(child);
  EXPECT_TRUE(test::waitForQtCondition(
      [&] {
        const auto sample = newestOf(memory.key);
        // The series stays and its newest sample says that the process is not running; it neither
        // disappears nor keeps its last value as valid.
        return sample && sample->quality == MetricQuality::NotRunning;
      },
      10s));
}

TEST_F(FrameMetricsTest, ProcessDiagnosticsOpensTheBuiltInSetForTheChosenProcess) {
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* filter = dialog.findChild<QLineEdit*>();
    ASSERT_NE(filter, nullptr);
    // A name that is not running: followed by that name.
    QTest::keyClicks(filter, QStringLiteral("notrunning-yet.exe"));
    // Return in the filter accepts the dialog although no running process was picked, so the typed
    // name itself is what is used.
    QTest::keyClick(filter, Qt::Key_Return);
  }});
  chooseFromMenu(40651);
  EXPECT_EQ(answers.unanswered(), 0u);
  MetricsDocument* document = activeDocument();
  ASSERT_NE(document, nullptr);
  // The title and the metric names leave out the ".exe" that was typed.
  EXPECT_EQ(document->title(), u"notrunning-yet");
  ASSERT_EQ(document->metrics().size(), processDiagnosticsSet().metrics.size());
  EXPECT_EQ(document->metrics()[0].name, u"notrunning-yet CPU");
  // Following by name is what lets the set be opened for a process that has not started: there is
  // no PID to pin to.
  EXPECT_EQ(document->metrics()[0].policy, MetricPolicy::FollowName);
  // Handle Count has no reading here: its series says so instead of failing the view.
  EXPECT_TRUE(test::waitForQtCondition(
      [&] {
        const auto series = frame->workspace()->metricService().series(document->metrics()[4].key);
        // Needs a sample that is present and not valid. An empty series would mean only that
        // nothing has been read yet, so that is not accepted.
        return series && series->newest && series->newest->quality != MetricQuality::Valid;
      },
      10s));
}

TEST_F(FrameMetricsTest, DiskAndNetworkSetsAskForTheirInstanceAndChartIt) {
  // Two things have to be ready before the command runs: the answer for the dialog and the handler
  // for the menu of sets that opens first. The handler activates the item and presses Return,
  // which then leads to the dialog. The answer lives for one call, so the two sets do not share
  // it.
  const auto openSet = [&](const QString& item, const std::function<void(QWidget&)>& choose) {
    test::ModalAnswers answers({choose});
    ui::test::whenMenuOpens([item](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (action->text() == item) {
          menu.setActiveAction(action);
          QTest::keyClick(&menu, Qt::Key_Return);
          return;
        }
      // Reached only when no item matched. The menu is closed here so the test goes on and reports
      // the failure instead of staying in an open menu.
      ADD_FAILURE() << "no item " << item.toStdString();
      menu.close();
    });
    chooseFromMenu(40681);
    EXPECT_EQ(answers.unanswered(), 0u);
  };

  // Disk & I/O preselects all disks: the names stay as the set gives them.
  openSet(QStringLiteral("Disk && I/O..."), [](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Disk & I/O - Choose an Instance"));
    auto* list = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    // The instances are read on the executor; "_Total" is chosen when they arrive.
    ASSERT_TRUE(test::waitForQtCondition([&] { return !list->selectedItems().isEmpty(); }, 10s));
    EXPECT_EQ(list->selectedItems().front()->text(0), QStringLiteral("_Total"));
    QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Return);
  });
  MetricsDocument* disk = activeDocument();
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->title(), u"Disk & I/O");
  // The new chart takes the keyboard, so its keys work at once.
  ASSERT_NE(test::activeChartOf(*frame), nullptr);
  // Checked with no click on the chart in between, so the focus has to come from opening the set.
  EXPECT_EQ(frame->focusWidget(), test::activeChartOf(*frame));
  ASSERT_EQ(disk->metrics().size(), 7u);
  EXPECT_EQ(disk->metrics()[4].name, u"Read latency");
  EXPECT_EQ(disk->metrics()[4].instance, u"_Total");
  // True only when all seven series have a valid newest sample in the same poll. Some counters
  // have no value at first, so a single pass may not be enough.
  EXPECT_TRUE(test::waitForQtCondition(
      [&] {
        for (const MetricDefinition& metric : disk->metrics()) {
          const auto series = frame->workspace()->metricService().series(metric.key);
          if (!series || !series->newest || series->newest->quality != MetricQuality::Valid) return false;
        }
        return true;
      },
      10s));

  // Network has no preselection: typing narrows the list to the loopback interface.
  openSet(QStringLiteral("Network..."), [](QWidget& dialog) {
    auto* filter = dialog.findChild<QLineEdit*>();
    ASSERT_NE(filter, nullptr);
    auto* list = dialog.findChild<QTreeWidget*>();
    ASSERT_TRUE(test::waitForQtCondition([&] { return list->topLevelItemCount() > 0; }, 10s));
    QTest::keyClicks(filter, QStringLiteral("lo"));
    // Other interface names can contain "lo" as well, so the row the filter leaves selected may
    // not be the loopback. In that case the row whose name is exactly "lo" is made current.
    const QList<QTreeWidgetItem*> picked = list->selectedItems();
    if (picked.isEmpty() || picked.front()->text(0) != QStringLiteral("lo")) {
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QStringLiteral("lo"))
          list->setCurrentItem(list->topLevelItem(i));
    }
    QTest::keyClick(filter, Qt::Key_Return);
  });
  MetricsDocument* network = activeDocument();
  ASSERT_NE(network, nullptr);
  // The chosen instance goes into the title and into the metric names, as "Received (lo)" shows.
  // With _Total above, the names stayed as they were.
  EXPECT_EQ(network->title(), u"Network: lo");
  ASSERT_EQ(network->metrics().size(), 4u);
  EXPECT_EQ(network->metrics()[1].name, u"Received (lo)");
  EXPECT_TRUE(test::waitForQtCondition(
      [&] {
        const auto series = frame->workspace()->metricService().series(network->metrics()[1].key);
        return series && series->newest && series->newest->quality == MetricQuality::Valid;
      },
      10s));
}

// Goes through the life of a set by removing the second series again and again. The metrics go
// from 4 to 3, are reverted to 4, go to 3 and are saved as My host, then go to 2 and are saved to
// that set. After a restart the set must come back with 2.
TEST_F(FrameMetricsTest, AMetricSetIsSavedRevertedSavedToAndOpenedAgainAtTheNextStart) {
  CMetricsView* chart = openHostBasics();
  ASSERT_NE(chart, nullptr);
  MetricsDocument* document = activeDocument();
  ASSERT_NE(document, nullptr);
  const auto removeSecondSeries = [&] {
    activeState().selected = 1;
    chooseFromContextMenu(*chart, 40667);
  };
  // False both when the item is missing and when it is there but disabled, so it answers whether
  // the command could be run now.
  const auto menuOffers = [&](int id) {
    for (const MenuItem& item : contextMenuItems(*chart))
      if (item.id == id) return item.enabled;
    return false;
  };
  // A built-in set is reverted, never saved to.
  removeSecondSeries();
  // The automatic title follows the metrics.
  EXPECT_EQ(document->tabTitle(), u"Metrics: 3 counters *");
  EXPECT_TRUE(menuOffers(40683));
  EXPECT_FALSE(menuOffers(40682));
  chooseFromContextMenu(*chart, 40683);
  EXPECT_EQ(document->metrics().size(), 4u);
  EXPECT_EQ(document->tabTitle(), u"Metrics: Host Basics");

  removeSecondSeries();
  // One answer handles both attempts: the first OK leaves the dialog open, so the same function
  // goes on to read the note, enter a real name and press OK again.
  test::ModalAnswers names({[](QWidget& dialog) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    // A name of spaces is refused in the dialog, which stays open and says why.
    name->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Give the set a name"));
    name->setText(QStringLiteral("My host"));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }});
  chooseFromContextMenu(*chart, 40675);
  EXPECT_EQ(names.unanswered(), 0u);
  EXPECT_EQ(document->title(), u"My host");
  // The document now belongs to the new set and not to the built-in one, so the next change can be
  // saved to it.
  ASSERT_TRUE(document->origin().hasSet());
  EXPECT_FALSE(document->origin().builtIn);
  EXPECT_FALSE(document->differsFromSet());

  removeSecondSeries();
  EXPECT_TRUE(menuOffers(40682));
  chooseFromContextMenu(*chart, 40682);
  EXPECT_FALSE(document->differsFromSet());
  // Copied before the window is closed, because the document goes away with it. The chart, the
  // document and the lambdas above must not be used after the reset.
  const std::u16string setId = document->origin().setId;

  // The next start finds the set in the Open Metric Set menu.
  frame.reset();
  WindowStartRequest again;
  frame = test::makeShownFrame(again, folder);
  ASSERT_NE(frame, nullptr);
  ui::test::whenMenuOpens([](QMenu& menu) {
    for (QAction* action : menu.actions())
      if (action->text().startsWith(QStringLiteral("My host"))) {
        // The item is found by its beginning and then compared as a whole: after the tab it gives
        // the number of metrics as last saved, 2 and not the 3 of the first save.
        EXPECT_EQ(action->text(), QStringLiteral("My host\t2 metrics"));
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        return;
      }
    ADD_FAILURE() << "no My host item";
    menu.close();
  });
  chooseFromMenu(40681);
  MetricsDocument* reopened = activeDocument();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->title(), u"My host");
  EXPECT_EQ(reopened->metrics().size(), 2u);
  // The same id as before the restart, so this is the stored set itself and not another one with
  // an equal name.
  EXPECT_EQ(reopened->origin().setId, setId);
}

// Everything up to the last OK happens while the picker is open, inside its answer: load a
// built-in set, drop a row, save the rest under a new name, colour a row and save again. The
// document and the store are examined after the picker has closed.
TEST_F(FrameMetricsTest, ThePickersSetListLoadsASetAndItsSelectionIsSavedAsANewSet) {
  // The name prompt is answered by a second ModalAnswers inside the first. Its count is carried
  // out here, to be checked once the picker is done.
  std::size_t nestedLeft = 0;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* picker = dynamic_cast<CMetricPickerDlg*>(&dialog);
    ASSERT_NE(picker, nullptr);
    QComboBox* sets = picker->setList();
    // The built-in heading, then the built-in sets; no heading of the user's sets while there are none.
    EXPECT_EQ(sets->itemText(0), QStringLiteral("\u2500\u2500  Built-in  \u2500\u2500"));
    // Index 0 is the heading, so the choice starts on the first set below it. The search for a set
    // uses > 0 for the same reason, and -1 for not found fails there as well.
    EXPECT_EQ(sets->currentIndex(), 1);
    EXPECT_EQ(sets->findText(QStringLiteral("\u2500\u2500  My Metric Sets  \u2500\u2500")), -1);
    ASSERT_GT(sets->findText(QStringLiteral("Process Diagnostics\u2026")), 0);
    // Choosing a set shows its description in the hint line.
    sets->setCurrentIndex(sets->findText(QStringLiteral("Process Diagnostics\u2026")));
    // Another set is chosen first, so choosing Host Basics is a change even if it was the current
    // entry; a combo box signals only changes of its index.
    sets->setCurrentIndex(sets->findText(QStringLiteral("Host Basics")));
    EXPECT_TRUE(picker->hintLine()->text().endsWith(
        QString::fromStdString(" (" + std::to_string(hostBasicsSet().metrics.size()) + " counters)")));
    QTest::mouseClick(picker->loadButton(), Qt::LeftButton);
    ASSERT_EQ(picker->selection().size(), hostBasicsSet().metrics.size());
    EXPECT_EQ(picker->statusLine()->text(),
              QStringLiteral("Loaded Host Basics - adjust the selection, or Open it."));
    EXPECT_TRUE(picker->selectedCaption()->text().startsWith(QStringLiteral("Selec&ted - Host Basics (")));
    // A built-in set is never saved to; dropping a row changes the selection.
    picker->selectedList()->topLevelItem(1)->setSelected(true);
    QTest::keyClick(picker->selectedList(), Qt::Key_Delete);
    EXPECT_EQ(picker->selection().size(), hostBasicsSet().metrics.size() - 1);
    // The star in the caption marks a selection that differs from the loaded set, as it does in
    // the tab title.
    EXPECT_TRUE(picker->selectedCaption()->text().startsWith(QStringLiteral("Selec&ted - Host Basics * (")));
    EXPECT_FALSE(picker->saveButton()->isEnabled());
    ASSERT_TRUE(picker->saveAsButton()->isEnabled());
    // Set up while the picker is still open, because the prompt opens on top of it and the click
    // on Save As returns only after the prompt is closed.
    test::ModalAnswers prompt({[](QWidget& nameDialog) {
      auto* name = nameDialog.findChild<QLineEdit*>(QStringLiteral("name"));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text(), QStringLiteral("Host Basics (copy)"));
      name->setText(QStringLiteral("Picked host"));
      QTest::mouseClick(nameDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
    }});
    QTest::mouseClick(picker->saveAsButton(), Qt::LeftButton);
    nestedLeft += prompt.unanswered();
    EXPECT_EQ(picker->statusLine()->text(),
              QStringLiteral("Saved \"Picked host\" - reopen it from the Metric Set list."));
    // Saving moves the list to the new set, and its heading appears now that there is a set of the
    // user's own. The selection then counts as unchanged.
    EXPECT_EQ(sets->currentText(), QStringLiteral("Picked host"));
    EXPECT_GT(sets->findText(QStringLiteral("\u2500\u2500  My Metric Sets  \u2500\u2500")), 0);
    EXPECT_FALSE(picker->metricSelection().isChanged());
    // The row menu colours the first row; the set of the user's own is then saved to.
    picker->selectedList()->clearSelection();
    picker->selectedList()->topLevelItem(0)->setSelected(true);
    ui::test::whenMenuOpens([](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (action->menu() != nullptr)
          for (QAction* color : action->menu()->actions())
            if (color->text() == QStringLiteral("Blue")) color->trigger();
      menu.close();
    });
    // The item's rectangle is in the viewport's coordinates, so both the event and the mapping to
    // the screen go through the viewport.
    const QPoint rowCenter =
        picker->selectedList()->visualItemRect(picker->selectedList()->topLevelItem(0)).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, rowCenter,
                                 picker->selectedList()->viewport()->mapToGlobal(rowCenter));
    QApplication::sendEvent(picker->selectedList()->viewport(), &rightClick);
    EXPECT_EQ(picker->statusLine()->text(),
              QStringLiteral("Color Blue - kept with the set when you save it."));
    ASSERT_TRUE(picker->saveButton()->isEnabled());
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    EXPECT_EQ(picker->statusLine()->text(), QStringLiteral("Saved \"Picked host\"."));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
  }});
  chooseFromMenu(40649);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(nestedLeft, 0u);
  MetricsDocument* document = activeDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->title(), u"Picked host");
  EXPECT_EQ(document->metrics().size(), hostBasicsSet().metrics.size() - 1);
  ASSERT_TRUE(document->origin().hasSet());
  EXPECT_FALSE(document->origin().builtIn);
  MetricSetStore& store = test::peerOf<IMetricSets>(*frame).metricSets();
  // Loads the sets again before the lookup, so the comparison below is with what was stored by the
  // second save, the colour included.
  store.load();
  const std::optional<MetricSet> saved = store.find(document->origin().setId);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->name, u"Picked host");
  EXPECT_EQ(saved->metrics, document->metrics());
  EXPECT_EQ(saved->styles.get(saved->metrics[0].key).color, 0x4E79A7u);
}

TEST_F(FrameMetricsTest, ThePickerOpensWhereItWasLeftFollowsShowNamesAndColoursARowFromItsSwatch) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect work = screen->availableGeometry();
  // The screen gives its dots per inch as a real number and the placement keeps a whole one, so it
  // is rounded to the nearest.
  const auto dpi = static_cast<std::uint32_t>(std::lround(screen->logicalDotsPerInch()));
  // Left, top, right and bottom, with the last two just outside the window: 20 to 720 makes it 700
  // wide and 10 to 510 makes it 500 high. The dpi is the screen's own, so the picker is expected
  // at exactly this size.
  frame->settings().metrics.pickerPlacement = {
      work.left() + 20, work.top() + 10, work.left() + 720, work.top() + 510, false, dpi, true};
  const QRect moved(work.left() + 40, work.top() + 30, 700, 520);
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* picker = dynamic_cast<CMetricPickerDlg*>(&dialog);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->geometry(), QRect(work.left() + 20, work.top() + 10, 700, 500));
    // Show names is the window's setting: changing it here changes it everywhere.
    EXPECT_EQ(picker->nameDisplayList()->currentIndex(), 0);
    picker->nameDisplayList()->setCurrentIndex(1);
    // Checked while the picker is still open: the setting changes with the choice in the list and
    // does not wait for OK, so the Escape at the end does not matter to it.
    EXPECT_EQ(frame->settings().metrics.counterNames, 1);

    QComboBox* sets = picker->setList();
    sets->setCurrentIndex(sets->findText(QStringLiteral("Host Basics")));
    QTest::mouseClick(picker->loadButton(), Qt::LeftButton);
    QTreeWidget* rows = picker->selectedList();
    ASSERT_EQ(rows->topLevelItemCount(), static_cast<int>(hostBasicsSet().metrics.size()));
    EXPECT_EQ(rows->headerItem()->text(0), QStringLiteral("Color"));
    EXPECT_EQ(rows->headerItem()->text(3), QStringLiteral("State"));
    // Each row shows the colour its series would be drawn in: distinct Auto colours of the palette.
    const auto swatchColor = [&](int row) {
      const QImage image = rows->topLevelItem(row)->icon(0).pixmap(rows->iconSize()).toImage();
      return image.pixelColor(image.width() / 2, image.height() / 2).rgb() & 0xFFFFFFu;
    };
    EXPECT_EQ(rows->topLevelItem(0)->text(0), QStringLiteral("Auto"));
    EXPECT_NE(swatchColor(0), swatchColor(1));

    // A plain click on the second row's swatch opens the colours alone; Orange colours that row.
    QStringList offered;
    ui::test::whenMenuOpens([&offered](QMenu& menu) {
      for (QAction* action : menu.actions()) offered << action->text();
      // A second loop, so the texts are all recorded before Orange is triggered and the menu may
      // change.
      for (QAction* action : menu.actions())
        if (action->text() == QStringLiteral("Orange")) action->trigger();
      menu.close();
    });
    const QRect second = rows->visualItemRect(rows->topLevelItem(1));
    // Half the icon's width plus two pixels from the row's left edge, which lies on the swatch.
    // The same click further to the right would be an ordinary click on the row.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      QPoint(second.left() + rows->iconSize().width() / 2 + 2, second.center().y()));
    // value(0) gives an empty string for an empty list, so a menu that did not open fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(offered.value(0), QStringLiteral("&Auto (the palette's color)"));
    EXPECT_FALSE(offered.contains(QStringLiteral("Series &Name...")));
    EXPECT_EQ(rows->topLevelItem(1)->text(0), QStringLiteral("Orange"));
    EXPECT_EQ(swatchColor(1), 0xF28E2Bu);
    EXPECT_TRUE(rows->topLevelItem(1)->isSelected());
    EXPECT_EQ(picker->statusLine()->text(),
              QStringLiteral("Color Orange - kept with the set when you save it."));

    // Moved and resized, then cancelled: the next picker opens there.
    picker->setGeometry(moved);
    QTest::keyClick(picker, Qt::Key_Escape);
  }});
  chooseFromMenu(40649);
  EXPECT_EQ(answers.unanswered(), 0u);
  const WindowPlacement& kept = frame->settings().metrics.pickerPlacement;
  EXPECT_TRUE(kept.valid);
  // QRect takes its bottom right corner as the last point inside, while the placement stores one
  // past it. For a left edge of 40 and a width of 700 the stored right is 740 and the corner is
  // 739.
  EXPECT_EQ(QRect(QPoint(kept.left, kept.top), QPoint(kept.right - 1, kept.bottom - 1)), moved);
  EXPECT_FALSE(kept.maximized);
}

TEST_F(FrameMetricsTest, ProcessDiagnosticsListsTheRunningProcessesOnceTheyAreRead) {
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* chooser = dynamic_cast<CMetricChooseDlg*>(&dialog);
    ASSERT_NE(chooser, nullptr);
    QTreeWidget* list = chooser->list();
    ASSERT_TRUE(test::waitForQtCondition([&] { return list->topLevelItemCount() > 0; }, 10s));
    EXPECT_EQ(chooser->statusLine()->text(),
              QString::number(list->topLevelItemCount()) + QStringLiteral(" processes running"));
    // This test's own process is among them, with its PID.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // Column 1 holds the PID. An exact match must give one row, since no two running processes
    // share a PID.
    const QList<QTreeWidgetItem*> self = list->findItems(pid, Qt::MatchExactly, 1);
    ASSERT_EQ(self.size(), 1);
    list->setCurrentItem(self.front());
    // Pinned after the row was made current, so the status line can name the PID that the series
    // will be tied to.
    QTest::mouseClick(chooser->pinButton(), Qt::LeftButton);
    EXPECT_EQ(chooser->statusLine()->text(),
              QStringLiteral("Pinned to PID %1: the series ends when this process exits.").arg(pid));
    QTest::keyClick(chooser->filterEdit(), Qt::Key_Return);
  }});
  chooseFromMenu(40651);
  EXPECT_EQ(answers.unanswered(), 0u);
  MetricsDocument* document = activeDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_FALSE(document->metrics().empty());
  // A process picked from the list and pinned gives a metric tied to its PID, where a typed name
  // that is not running gives one that follows the name.
  EXPECT_EQ(document->metrics()[0].policy, MetricPolicy::PinPid);
  EXPECT_EQ(document->metrics()[0].pid, static_cast<std::uint32_t>(QCoreApplication::applicationPid()));
}

}  // namespace
}  // namespace qv::app
