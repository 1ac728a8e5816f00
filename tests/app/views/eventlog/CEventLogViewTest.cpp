#include "app/views/eventlog/CEventLogView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/views/render/RenderContext.h"
#include "core/text/utf/Utf.h"
#include "support/window/WorkspaceViewHost.h"
#include "workspace/model/EventDocumentFixture.h"

namespace qv::app {
namespace {

// Holds plain pointers to the workspace and the context, so both must outlive the host.
class EventViewTestHost : public test::WorkspaceViewHost {
 public:
  EventViewTestHost(Workspace& workspace, const RenderContext& context) {
    workspacePtr = &workspace;
    contextPtr = &context;
  }
};

// A view over the quiet synthetic channel's 50 events (sequences 0 to 49), 12 rows a page.
class CEventLogViewTest : public test::EventDocumentFixture {
 protected:
  // The history must be read before the view is made, or the 50 rows the tests count on might not
  // be there yet. The view gets its id before it is shown.
  void SetUp() override {
    opened_ = openEvents();
    ASSERT_TRUE(historyRead(opened_.documentId));
    host_ = std::make_unique<EventViewTestHost>(*workspace_, *context_);
    view_ = std::make_unique<CEventLogView>(*host_, *context_);
    view_->setCommandSink([this](std::uint16_t id) { commands_.push_back(id); });
    view_->resize(900, 400);
    view_->setViewId(opened_.viewId);
    view_->show();
    // Thirteen and a half lines in the viewport: the header and twelve rows.
    const int wanted = static_cast<int>(context_->metrics.lineHeight * 13.5f);
    // The height of the widget less that of its viewport is what frame and scroll bar take. Adding
    // it to the wanted height gives the viewport exactly 13.5 lines; the half line left over must
    // not count as a row, hence 12 rows a page.
    view_->resize(900, view_->height() - view_->viewport()->height() + wanted);
    paint();
    ASSERT_EQ(view_->rowsPerPage(), 12u);
  }
  // The view goes first, while the host, the context and the workspace it was built on still
  // exist.
  void TearDown() override { view_.reset(); }

  // Repaints at once instead of waiting for the event loop, then gives the picture for the pixel
  // checks.
  QImage paint() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage();
  }
  EventLogSession& session() { return *workspace_->findEntry(opened_.documentId); }
  ViewState& state() { return *workspace_->findView(opened_.viewId); }
  // Rows as the session's poll appends them, with their evictions.
  void appendRows(int count, std::uint8_t level = 4) {
    // The store is shared with the session, so rows go in under the exclusive lock, which ends
    // with this function and is not held when a test paints. The sequence is not set here: the
    // store numbers the rows, so the first one appended after the 50 of the channel is 50. added_
    // keeps the record ids distinct over several calls.
    EventRowsShared& rows = *session().rows();
    std::unique_lock lock(rows.lock);
    for (int i = 0; i < count; ++i) {
      EventRow row;
      row.recordId = 1'000 + static_cast<std::uint64_t>(added_++);
      row.timeCreated = 133'000'000'000'000'000;
      row.level = level;
      row.eventId = 4242;
      row.providerIndex = rows.providers.intern(u"Test-Provider");
      row.message = u"appended";
      row.messageLength = 8;
      rows.append(std::move(row));
    }
  }
  // at() throws for a line that was not shown, so a short page fails the test instead of reading
  // past the lines.
  std::u16string lineText(std::size_t line) const { return view_->shownLines().at(line).text; }
  std::uint64_t lineSequence(std::size_t line) const { return view_->shownLines().at(line).lineStart; }
  bool lineSelected(std::size_t line) const { return !view_->shownLines().at(line).highlights.empty(); }
  // How many pixels of a painted line differ from the view's background.
  int inkInLine(const QImage& image, std::size_t line) const {
    // The line's edges are computed from the line number as floats and cut to pixels only at the
    // end, so a fractional line height does not add up to a drift further down. Only the left half
    // of the image is counted.
    const QColor background = context_->color(kViewBackground);
    const int top = static_cast<int>(context_->metrics.lineHeight * static_cast<float>(line));
    const int bottom = static_cast<int>(context_->metrics.lineHeight * static_cast<float>(line + 1));
    int ink = 0;
    for (int y = top; y < bottom && y < image.height(); ++y)
      for (int x = 0; x < image.width() / 2; ++x) ink += image.pixelColor(x, y) != background ? 1 : 0;
    return ink;
  }
  // The colour most pixels across the middle of a painted line have: the line's background.
  QRgb lineBackground(const QImage& image, std::size_t line) const {
    // One row of pixels is enough: the text covers fewer of them than the background does, so the
    // most frequent colour is the background, shaded or not.
    const int y = static_cast<int>(context_->metrics.lineHeight * (static_cast<float>(line) + 0.5f));
    std::map<QRgb, int> counts;
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
  }
  QPoint pointOfLine(std::size_t line) const {
    return QPoint(40, static_cast<int>(context_->metrics.lineHeight * (static_cast<float>(line) + 0.5f)));
  }

  // Members are destroyed in reverse order, so the context stands before the host and the host
  // before the view that refers to both.
  std::unique_ptr<RenderContext> context_ = RenderContext::create().value();
  WorkspaceOpenResult opened_;
  std::unique_ptr<EventViewTestHost> host_;
  std::unique_ptr<CEventLogView> view_;
  std::vector<std::uint16_t> commands_;
  int added_ = 0;
};

TEST_F(CEventLogViewTest, ALiveTabPaintsTheNewestRowsOldestAtTopUnderTheHeader) {
  const QImage image = paint();
  ASSERT_EQ(view_->shownLineCount(), 13u);
  EXPECT_EQ(utf16ToUtf8(lineText(0)).substr(0, 4), "Time");
  EXPECT_NE(utf16ToUtf8(lineText(0)).find("Event ID  Message"), std::string::npos);
  for (std::size_t line = 1; line < 13; ++line) EXPECT_EQ(lineSequence(line), 37 + line);
  EXPECT_EQ(view_->badgeText(), u"LIVE");
  for (std::size_t line = 0; line < 13; ++line) EXPECT_GT(inkInLine(image, line), 0) << "line " << line;
  EXPECT_TRUE(view_->verticalScrollBar()->isEnabled());
  EXPECT_EQ(view_->verticalScrollBar()->value(), view_->verticalScrollBar()->maximum());
}

TEST_F(CEventLogViewTest, LiveFollowsNewRowsAndPausedKeepsItsPlaceWhileRowsArriveAndLeave) {
  // These three rows become sequences 50 to 52. They arrive before the pause, so the badge below
  // does not count them.
  appendRows(3, 2);
  paint();
  EXPECT_EQ(lineSequence(12), 52u) << "LIVE shows the newest row at the bottom";
  EXPECT_NE(utf16ToUtf8(lineText(12)).find("Error"), std::string::npos);

  view_->setCaret(20, false);  // a click pauses on sequence 20, which is on screen from the top
  paint();
  ASSERT_EQ(state().paused, FollowState::Paused);
  const std::uint64_t top = lineSequence(1);
  EXPECT_LE(top, 20u);
  // Sequences 53 to 57 arrive after the pause and make up the "+5 events".
  appendRows(5);
  paint();
  EXPECT_EQ(lineSequence(1), top) << "new rows do not move a paused tab";
  EXPECT_EQ(view_->badgeText(), u"PAUSED  \u00b7  +5 events");

  // The store keeps 30 rows now: the top row leaves, and the tab stands on the oldest row held.
  session().rows()->maxRows = 30;
  appendRows(1);
  paint();
  const EventRowsShared& rows = *session().rows();
  EXPECT_EQ(lineSequence(1), rows.firstSequence());
  // Sequences start at 0, so the sequence of the oldest row held is also the number of rows that
  // have left. The sixth event is the one appended after the limit was lowered.
  EXPECT_EQ(view_->badgeText(), u"PAUSED  \u00b7  +6 events  \u00b7  " +
                                    utf8ToUtf16(std::to_string(rows.firstSequence())) +
                                    u" older left the tab");
  EXPECT_EQ(state().paused, FollowState::Paused);
}

TEST_F(CEventLogViewTest, ASelectionIsMarkedAndEscapeLeavesTheCaretRow) {
  // The page starts at 38, so rows 40 to 43 have unselected rows above and below them, and the
  // loop checks both outcomes, in the line data and in the pixels.
  view_->setCaret(40, false);
  view_->setCaret(43, true);
  const QImage image = paint();
  for (std::size_t line = 1; line < view_->shownLineCount(); ++line) {
    const std::uint64_t sequence = lineSequence(line);
    EXPECT_EQ(lineSelected(line), sequence >= 40 && sequence <= 43) << "sequence " << sequence;
    const bool shaded = lineBackground(image, line) != context_->color(kViewBackground).rgb();
    EXPECT_EQ(shaded, sequence >= 40 && sequence <= 43) << "sequence " << sequence;
  }
  EXPECT_EQ(state().selectedRow, 43);
  EXPECT_EQ(state().eventAnchor, 40);

  QTest::keyClick(view_.get(), Qt::Key_Escape);
  paint();
  // Escape brings the anchor to the caret. A caret row alone has no highlight, so no line counts
  // as selected afterwards.
  EXPECT_EQ(state().eventAnchor, 43);
  for (std::size_t line = 1; line < view_->shownLineCount(); ++line) EXPECT_FALSE(lineSelected(line));
}

TEST_F(CEventLogViewTest, KeysMoveTheCaretPauseAndGoLiveAgain) {
  // While LIVE there is no caret row, so Up counts from the newest row, 49, and gives 48.
  QTest::keyClick(view_.get(), Qt::Key_Up);
  EXPECT_EQ(state().paused, FollowState::Paused);
  EXPECT_EQ(state().selectedRow, 48) << "Up from the newest row";
  QTest::keyClick(view_.get(), Qt::Key_Down);
  QTest::keyClick(view_.get(), Qt::Key_PageDown);
  EXPECT_EQ(state().selectedRow, 49) << "Page Down stops on the newest row and stays paused";
  EXPECT_EQ(state().paused, FollowState::Paused);
  QTest::keyClick(view_.get(), Qt::Key_Home);
  paint();
  EXPECT_EQ(state().selectedRow, 0);
  EXPECT_EQ(lineSequence(1), 0u) << "the caret row is brought on screen";
  // Shift keeps the anchor at 0 and extends to the newest row; End without Shift, below, goes back
  // to LIVE and clears the caret row to -1.
  QTest::keyClick(view_.get(), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(state().eventAnchor, 0);
  EXPECT_EQ(state().selectedRow, 49);
  QTest::keyClick(view_.get(), Qt::Key_End);
  EXPECT_EQ(state().paused, FollowState::Live);
  EXPECT_EQ(state().selectedRow, -1);
  // Return sends the command although no row is selected at this point.
  QTest::keyClick(view_.get(), Qt::Key_Return);
  EXPECT_EQ(commands_, std::vector<std::uint16_t>{kInspectEventCommand});
  QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(state().eventAnchor, 0);
  EXPECT_EQ(state().selectedRow, 49);
}

TEST_F(CEventLogViewTest, TheWheelScrollsUpByPausingAndDownOnlyWhilePaused) {
  // An angle of 120 is one notch of a common wheel; a negative one scrolls down.
  QWheelEvent down(QPointF(50, 50), view_->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view_->viewport(), &down);
  EXPECT_EQ(state().paused, FollowState::Live) << "down while LIVE changes nothing";
  QWheelEvent up(QPointF(50, 50), view_->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view_->viewport(), &up);
  paint();
  EXPECT_EQ(state().paused, FollowState::Paused);
  // The live page starts at 38. The lines per notch are a setting of the application, so they are
  // asked for: with 3, the top row becomes 35.
  EXPECT_EQ(lineSequence(1), 38u - static_cast<std::uint64_t>(QApplication::wheelScrollLines()));
}

TEST_F(CEventLogViewTest, MouseClicksPlaceTheCaretAndKeepASelectionForTheMenu) {
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOfLine(3));
  EXPECT_EQ(state().selectedRow, 40);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointOfLine(5));
  EXPECT_EQ(state().eventAnchor, 40);
  EXPECT_EQ(state().selectedRow, 42);
  // A right click inside the paused selection keeps it; outside it moves the caret.
  QTest::mouseClick(view_->viewport(), Qt::RightButton, Qt::NoModifier, pointOfLine(4));
  EXPECT_EQ(state().eventAnchor, 40);
  EXPECT_EQ(state().selectedRow, 42);
  QTest::mouseClick(view_->viewport(), Qt::RightButton, Qt::NoModifier, pointOfLine(8));
  EXPECT_EQ(state().eventAnchor, 45);
  EXPECT_EQ(state().selectedRow, 45);
  // The simulated right clicks send only press and release, so the menu is requested by an event
  // of its own, here as from the keyboard.
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1), Qt::NoModifier);
  QApplication::sendEvent(view_.get(), &menu);
  EXPECT_EQ(host_->menus, 1);

  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOfLine(0));
  EXPECT_TRUE(commands_.empty()) << "a double click on the header does nothing";
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOfLine(2));
  // The double click also contains ordinary presses; the exact comparison makes sure that just one
  // command comes of it.
  EXPECT_EQ(commands_, std::vector<std::uint16_t>{kInspectEventCommand});
}

TEST_F(CEventLogViewTest, ANewGenerationResetsTheCaretButKeepsThePause) {
  // The caret is put on a row of the old generation, which the filter is about to replace.
  view_->setCaret(30, false);
  EventFilter filter;
  filter.levels = 1u << 4;
  session().setFilter(filter);
  // Sequences go on from 50 in the new generation instead of starting again at 0. The count is
  // checked too, so that the paint below has at least one row to show.
  ASSERT_TRUE(pollUntil(opened_.documentId, [&] {
    return session().rows()->firstSequence() >= 50 && session().rows()->count() != 0;
  }));
  paint();
  EXPECT_EQ(state().paused, FollowState::Paused);
  EXPECT_EQ(state().selectedRow, -1);
  EXPECT_EQ(state().eventGeneration, session().generation());
  EXPECT_EQ(lineSequence(1), session().rows()->firstSequence()) << "from the new generation's oldest row";
}

TEST_F(CEventLogViewTest, ColumnsScrollWithinTheLongestLine) {
  // At 300 pixels the lines are wider than the viewport, which the horizontal bar needs to be
  // enabled.
  view_->resize(300, view_->height());
  paint();
  QScrollBar& bar = *view_->horizontalScrollBar();
  ASSERT_TRUE(bar.isEnabled());
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(state().hScroll, 1u);
  QTest::keyClick(view_.get(), Qt::Key_Right, Qt::ControlModifier);
  // Ctrl+Right moves 16 columns, from 1 to 17, where a single step of the bar moves one.
  EXPECT_EQ(state().hScroll, 17u);
  bar.triggerAction(QAbstractSlider::SliderToMaximum);
  paint();
  const std::uint32_t most = state().hScroll;
  EXPECT_GT(most, 17u);
  QTest::keyClick(view_.get(), Qt::Key_Right);
  EXPECT_EQ(state().hScroll, most) << "never beyond the longest line";
  bar.triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(state().hScroll, 0u);
  EXPECT_EQ(state().paused, FollowState::Live) << "scrolling sideways does not pause";
}

TEST_F(CEventLogViewTest, GoToRowCentresTheRowAndRefusesOneThatLeft) {
  EXPECT_TRUE(view_->goToRow(20));
  paint();
  EXPECT_EQ(state().selectedRow, 20);
  EXPECT_EQ(lineSequence(1), 14u) << "six rows above it on a page of twelve";
  // The newest sequence is 49, so the store holds no row 50 and the call returns false.
  EXPECT_FALSE(view_->goToRow(50));
}

TEST_F(CEventLogViewTest, AViewWithoutItsTabPaintsNothingAndIgnoresCommands) {
  CEventLogView orphan(*host_, *context_);
  orphan.resize(300, 120);
  // No view in the workspace has this id, so each call below must cope with finding no state.
  orphan.setViewId(9'999);
  orphan.show();
  orphan.viewport()->repaint();
  EXPECT_EQ(orphan.shownLineCount(), 0u);
  orphan.setCaret(3, false);
  orphan.scrollRows(-5);
  EXPECT_FALSE(orphan.goToRow(3));
  // The host also serves the view made in SetUp, so zero means that neither view has reported a
  // change.
  EXPECT_EQ(host_->stateChanges, 0);
}

}  // namespace
}  // namespace qv::app
