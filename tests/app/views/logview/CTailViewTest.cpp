#include "app/views/logview/CTailView.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/views/ViewTestDocument.h"
#include "app/views/services/ViewTrace.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/settings/Settings.h"
#include "support/files/TempFolder.h"
#include "support/window/PaintRegions.h"
#include "support/window/ScreenImage.h"

namespace qv::app {
namespace {

class FakeHost : public IViewHost {
 public:
  explicit FakeHost(std::string text) : bytes(text), doc(std::move(text)), growth(16) {
    doc.view.viewId = 1;
    doc.view.documentId = 7;
  }

  TailViewTarget currentDocument(std::uint32_t viewId) override {
    TailViewTarget target;
    if (viewId != 1 || gone) return target;
    target.view = &doc.view;
    target.document.scanner = &doc.fixture.scanner;
    target.document.growth = &growth;
    target.document.generation = 1;
    target.document.lineNumberAt = [this](std::uint64_t position) -> std::optional<std::uint64_t> {
      if (position == 0) return 1;
      if (!numbersKnown || position > bytes.size()) return std::nullopt;
      return 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(position), '\n');
    };
    target.linesAfter = [this](std::uint64_t) { return newLines; };
    return target;
  }
  ViewerOptions viewerOptions() const override { return options; }
  Workspace* workspace() override { return nullptr; }
  const RenderContext* renderContext() const override { return nullptr; }
  const Settings& settings() const override { return hostSettings; }
  void onViewActivated(std::uint32_t) override { ++activations; }
  void onViewStateChanged(std::uint32_t) override { ++stateChanges; }
  void onCaretMoved(std::uint32_t) override { ++scrolls; }
  void onPaneActivated(std::uint32_t) override {}
  void showViewMenu(std::uint32_t, QPoint) override { ++menus; }
  void runViewCommand(std::uint16_t id) override { commands.push_back(id); }
  std::vector<std::uint16_t> commands;
  void showTabMenu(std::uint32_t, QPoint) override {}
  void closeView(std::uint32_t) override {}
  void zoomFont(int delta) override { fontDelta += delta; }
  std::array<std::uint8_t, 3> tabMarkers(std::uint32_t) const override { return {}; }
  std::u16string tabTooltip(std::uint32_t) const override { return {}; }
  void moveTab(std::uint32_t, std::int64_t) override {}
  void beginTabDrag(std::uint32_t) override {}
  void showPreviousFilesMenu(std::uint32_t, QPoint) override {}

  std::string bytes;
  bool numbersKnown = false;  // every line's number, as an indexed file has them
  test::ViewTestDocument doc;
  GrowthHistory growth;
  ViewerOptions options;
  Settings hostSettings;
  std::optional<std::uint64_t> newLines;
  bool gone = false;
  int activations = 0;
  int stateChanges = 0;
  int scrolls = 0;
  int menus = 0;
  int fontDelta = 0;
};

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

class CTailViewTest : public ::testing::Test {
 protected:
  void open(std::string text, QSize size = QSize(400, 200)) {
    host = std::make_unique<FakeHost>(std::move(text));
    view = std::make_unique<CTailView>(*host, *context);
    view->resize(size);
    view->setViewId(1);
    view->show();
    view->setFocus();
    paint();
  }
  QImage paint() { return view->viewport()->grab().toImage(); }
  void sendFocus(QEvent::Type type) {
    QFocusEvent event(type, Qt::OtherFocusReason);
    QApplication::sendEvent(view.get(), &event);
  }
  float rowHeight() const { return context->metrics.lineHeight; }
  // The middle of the text of row `row` at display column `column` (without horizontal scroll).
  QPoint at(std::uint64_t row, std::uint32_t column) const {
    return QPoint(
        static_cast<int>(view->textLeft() + (static_cast<float>(column) + 0.1f) * context->metrics.charWidth),
        static_cast<int>((static_cast<float>(row) + 0.5f) * rowHeight()));
  }

  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::unique_ptr<FakeHost> host;
  std::unique_ptr<CTailView> view;
};

TEST_F(CTailViewTest, WithoutADocumentOnlyTheIdleTextShows) {
  FakeHost empty("");
  CTailView idle(empty, *context);
  idle.resize(300, 120);
  idle.setIdleText(u"Open a file");
  idle.show();
  const QImage image = idle.viewport()->grab().toImage();
  EXPECT_EQ(idle.shownRows().count, 0u);
  EXPECT_FALSE(idle.verticalScrollBar()->isEnabled());
  EXPECT_FALSE(idle.horizontalScrollBar()->isEnabled());
  // The message is drawn in the dim text colour somewhere inside its inset.
  const QColor dim = context->color(kViewEmptyMessage);
  bool found = false;
  for (int y = 24; y < 60 && !found; ++y) {
    for (int x = 24; x < 200 && !found; ++x)
      found = image.pixelColor(x, y) != context->color(kViewBackground);
  }
  EXPECT_TRUE(found) << dim.name().toStdString();
}

TEST_F(CTailViewTest, AFollowingViewShowsTheLastLinesAndALiveBadge) {
  open(numberedLines(50));
  const TailRowCache& rows = view->shownRows();
  ASSERT_EQ(rows.count, view->rowsPerPage());
  EXPECT_EQ(rows.rows[rows.count - 1].text, u"line 50");
  EXPECT_FALSE(host->doc.view.paused);
  EXPECT_TRUE(view->verticalScrollBar()->isEnabled());
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());  // at the end
}

TEST_F(CTailViewTest, KeysMoveTheCaretAndShiftSelects) {
  open("alpha beta\ngamma\n");
  host->doc.placeAt(0);
  QTest::keyClick(view.get(), Qt::Key_Right);
  EXPECT_EQ(host->doc.view.caret, 1u);
  QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(host->doc.view.caret, 6u);
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_EQ(host->doc.view.caret, 16u);  // "gamma" is shorter: its end
  QTest::keyClick(view.get(), Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(host->doc.view.caret, 11u);
  EXPECT_EQ(host->doc.view.anchor, 16u);
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(host->doc.view.anchor, host->doc.view.caret);
  EXPECT_GT(host->stateChanges, 0);
}

class CTailViewScreenTest : public CTailViewTest {
 protected:
  // A view with the focus and its caret at the start (paused) or at the end (following), painted on
  // screen; its paints are counted from here on.
  void openOnScreen(int lines, bool atEnd = false) {
    // A caret that does not blink: every paint counted comes from the keys.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    open(numberedLines(lines), QSize(400, 300));
    host->numbersKnown = true;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    sendFocus(QEvent::FocusIn);
    QTest::keyClick(view.get(), atEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(host->doc.view.paused, !atEnd);
    settle();
    view->viewport()->installEventFilter(&painted);
  }
  void TearDown() override { QGuiApplication::styleHints()->setCursorFlashTime(flashTime); }
  // Lets the window paint what it was asked to, the paints a paint asks for included.
  void settle() {
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
  }
  // What the screen shows of the view: the window's pixels, partial paints and all.
  QImage onScreen() const { return test::shownOnScreen(*view->viewport()); }
  // A paint of the whole view in its present state.
  QImage fullPaint() const { return test::paintedWhole(*view->viewport()); }

  test::PaintRegions painted;
  const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
};

TEST_F(CTailViewScreenTest, ACaretMoveRepaintsOnlyTheRowsItChangesAndTheScreenShowsTheWholeFrame) {
  openOnScreen(40);
  for (int move = 0; move < 3; ++move) {
    painted.regions.clear();
    QTest::keyClick(view.get(), Qt::Key_Down);
    settle();
    // One paint: it found every row the move changed.
    ASSERT_EQ(painted.regions.size(), 1u);
    // The old caret row and the new one, not the whole view.
    const QRect renewed = painted.regions.front().boundingRect();
    EXPECT_LE(renewed.height(), static_cast<int>(3 * rowHeight()) + 2);
    EXPECT_LT(renewed.top(), static_cast<int>((static_cast<float>(move) + 1) * rowHeight()));
    // The old caret row lost its caret and band: the screen is what a full paint shows.
    EXPECT_EQ(onScreen(), fullPaint()) << "after move " << move;
  }
  QTest::keyClick(view.get(), Qt::Key_Up);
  settle();
  EXPECT_EQ(onScreen(), fullPaint());
}

// Only the caret shows where the focus is: losing and taking it paints the caret's row again, not the
// whole view with its scroll bars.
TEST_F(CTailViewScreenTest, AFocusChangePaintsOnlyTheCaretRow) {
  openOnScreen(60);
  for (int i = 0; i < 3; ++i) QTest::keyClick(view.get(), Qt::Key_Down);
  settle();
  test::PaintRegions bars;
  view->verticalScrollBar()->installEventFilter(&bars);
  view->horizontalScrollBar()->installEventFilter(&bars);
  for (const QEvent::Type change : {QEvent::FocusOut, QEvent::FocusIn}) {
    painted.regions.clear();
    sendFocus(change);
    settle();
    ASSERT_EQ(painted.regions.size(), 1u) << change;
    const QRect renewed = painted.regions.front().boundingRect();
    EXPECT_LE(renewed.height(), static_cast<int>(rowHeight()) + 2) << change;
    EXPECT_LT(renewed.top(), static_cast<int>(4 * rowHeight())) << change;
    EXPECT_GT(renewed.bottom(), static_cast<int>(3 * rowHeight())) << change;
    EXPECT_EQ(onScreen(), fullPaint()) << change;
  }
  EXPECT_TRUE(bars.regions.empty());
}

TEST_F(CTailViewScreenTest, ACaretMoveThatScrollsMovesTheRowsOnScreenAndPaintsOnlyTheRest) {
  openOnScreen(60);
  for (std::uint32_t row = 0; row + 1 < view->rowsPerPage(); ++row) QTest::keyClick(view.get(), Qt::Key_Down);
  settle();
  EXPECT_EQ(onScreen(), fullPaint());
  for (int move = 0; move < 3; ++move) {
    painted.regions.clear();
    QTest::keyClick(view.get(), Qt::Key_Down);
    settle();
    ASSERT_EQ(painted.regions.size(), 1u);
    // The rows at the top moved up on screen: they are not painted again.
    EXPECT_FALSE(painted.regions.front().contains(QPoint(5, 5)));
    EXPECT_EQ(onScreen(), fullPaint()) << "after move " << move;
  }
  // A selection that grows while the view scrolls, a move back up, a jump to the top.
  QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(onScreen(), fullPaint());
  QTest::keyClick(view.get(), Qt::Key_Escape);
  for (std::uint32_t row = 0; row < view->rowsPerPage(); ++row) QTest::keyClick(view.get(), Qt::Key_Up);
  settle();
  EXPECT_EQ(onScreen(), fullPaint());
  QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
  settle();
  EXPECT_EQ(onScreen(), fullPaint());
}

TEST_F(CTailViewScreenTest, ARowThatChangedOutsideAPartialPaintIsPaintedNext) {
  openOnScreen(40);
  QTest::keyClick(view.get(), Qt::Key_Down);
  settle();
  // A search hit on line 8 that nothing repainted yet: the next caret move's paint finds it changed.
  const std::uint64_t hit = numberedLines(40).find("line 8\n");
  ASSERT_NE(hit, std::string::npos);
  host->doc.view.searchStart = hit;
  host->doc.view.searchEnd = hit + 4;
  host->doc.view.searchShown = true;
  QTest::keyClick(view.get(), Qt::Key_Down);
  settle();
  EXPECT_EQ(onScreen(), fullPaint());
}

// A key that pauses a following view paints the rows it changes and the band of the corner badge, which
// now says the view is paused, not the whole view.
TEST_F(CTailViewScreenTest, AMoveThatPausesAFollowingViewPaintsItsRowsAndTheBadge) {
  openOnScreen(60, true);
  const QImage following = onScreen();
  QTest::keyClick(view.get(), Qt::Key_Up);
  ASSERT_TRUE(host->doc.view.paused);
  settle();
  ASSERT_EQ(painted.regions.size(), 1u);
  EXPECT_FALSE(painted.regions.front().contains(QPoint(5, 5)));
  EXPECT_NE(onScreen(), following);
  EXPECT_EQ(onScreen(), fullPaint());
}

TEST_F(CTailViewTest, AKeyboardMovePausesALiveViewUnlessTheCaretEndsAtTheEnd) {
  open(numberedLines(3));
  host->doc.placeAt(0);
  QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_FALSE(host->doc.view.paused);
  EXPECT_TRUE(host->doc.view.caretAtEnd);
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_TRUE(host->doc.view.paused);
}

TEST_F(CTailViewTest, TheSelectionIsPaintedInItsColour) {
  open("abcdefghij\nsecond\n");
  host->doc.view.anchor = 0;
  host->doc.view.caret = 8;
  const QImage image = paint();
  ASSERT_TRUE(view->shownRows().caretFound);
  const QColor background = context->color(kViewBackground);
  const QColor selection = context->color(kPaletteSelection);
  // The selection is translucent over the background: the blend, between the two.
  const QPoint inside = at(0, 3);
  const QColor seen = image.pixelColor(inside.x(), static_cast<int>(rowHeight()) - 1);
  const QColor blend = QColor::fromRgbF(
      background.redF() * (1 - selection.alphaF()) + selection.redF() * selection.alphaF(),
      background.greenF() * (1 - selection.alphaF()) + selection.greenF() * selection.alphaF(),
      background.blueF() * (1 - selection.alphaF()) + selection.blueF() * selection.alphaF());
  EXPECT_NEAR(seen.red(), blend.red(), 3);
  EXPECT_NEAR(seen.green(), blend.green(), 3);
  EXPECT_NEAR(seen.blue(), blend.blue(), 3);
  const QPoint outside = at(0, 9);
  EXPECT_NE(image.pixelColor(outside.x(), static_cast<int>(rowHeight()) - 1), seen);
}

TEST_F(CTailViewTest, AClickPlacesTheCaretWithoutPausingAndShiftClickExtends) {
  open("first line\nsecond line\n");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(1, 3));
  EXPECT_EQ(host->doc.view.caret, 14u);
  EXPECT_EQ(host->doc.view.anchor, 14u);
  EXPECT_FALSE(host->doc.view.paused);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(0, 2));
  EXPECT_EQ(host->doc.view.caret, 2u);
  EXPECT_EQ(host->doc.view.anchor, 14u);
}

TEST_F(CTailViewTest, ADoubleClickSelectsAWord) {
  open("hello wonderful world\n");
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at(0, 8));
  EXPECT_EQ(host->doc.view.anchor, 6u);
  EXPECT_EQ(host->doc.view.caret, 15u);
}

TEST_F(CTailViewTest, WordWrapSplitsALongLineIntoRowsAndDisablesTheHorizontalBar) {
  open(std::string(200, 'x') + "\nend\n");
  host->doc.view.wrap = true;
  paint();
  const std::uint32_t columns = view->wrapColumns();
  const std::uint64_t expected = (200 + columns - 1) / columns + 1;
  EXPECT_EQ(view->shownRows().count, std::min<std::uint64_t>(expected, view->rowsPerPage()));
  EXPECT_TRUE(view->shownRows().rows[1].continuation);
  EXPECT_FALSE(view->horizontalScrollBar()->isEnabled());
}

TEST_F(CTailViewTest, ScrollingUpPausesAndAPausedBadgeCountsNewLines) {
  open(numberedLines(50));
  test::TempFolder folder;
  ASSERT_TRUE(openDiagnosticsFile(folder.wide("diagnostics.log")));
  QWheelEvent up(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &up);
  closeDiagnosticsFile();
  EXPECT_TRUE(host->doc.view.paused);
  // The diagnostics line names the follow states by their numbers: 0 live, 1 paused.
  EXPECT_NE(folder.read("diagnostics.log").find("view 1: mode 0 -> 1 (navigation)\n"), std::string::npos)
      << folder.read("diagnostics.log");
  const QImage before = paint();
  host->doc.fixture.append("line 51\n");
  host->newLines = 1;
  const QImage after = paint();
  EXPECT_EQ(view->shownRows().rows[view->shownRows().count - 1].text, u"line 47");  // stays put
  // The paused badge's strip, at the bottom right, is in the paused colour.
  const QColor paused = context->color(kPalettePaused);
  bool strip = false;
  for (int y = after.height() / 2; y < after.height() && !strip; ++y) {
    for (int x = after.width() / 2; x < after.width() && !strip; ++x)
      strip = after.pixelColor(x, y) == paused;
  }
  EXPECT_TRUE(strip);
  EXPECT_NE(before, after);  // the badge text grew by the new line
}

TEST_F(CTailViewTest, AGrowingDocumentIsFollowedAtTheFrameRate) {
  open(numberedLines(5));
  host->doc.fixture.append("line 6\n");
  view->requestFrame();
  view->requestFrame();  // coalesced into the same frame
  EXPECT_GE(view->pacer().coalesced(), 1u);
  QTRY_VERIFY_WITH_TIMEOUT(!view->pacer().pending() && !view->pacer().deferred(), 5000);
  EXPECT_EQ(view->shownRows().rows[view->shownRows().count - 1].text, u"line 6");
}

// A paint of a growing LIVE view moves its scroll bar; that must not ask for another paint of the text.
TEST_F(CTailViewTest, APaintThatMovesTheScrollBarAsksForNoFurtherPaint) {
  open(numberedLines(50));
  class ViewportPaints : public QObject {
   public:
    int count = 0;

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  view->viewport()->installEventFilter(&paints);
  const int before = view->verticalScrollBar()->value();
  host->doc.fixture.append(numberedLines(50));
  view->viewport()->repaint();
  EXPECT_NE(view->verticalScrollBar()->value(), before);
  const int painted = paints.count;
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(paints.count, painted);
}

// Accessibility tools get the caret through the input method's cursor rectangle and the view's text
// interface; both sit where the caret is painted, and only while the view has the focus.
TEST_F(CTailViewTest, TheFocusGivesASystemCaretThatFollowsThePaintedCaret) {
  open("alpha beta\ngamma\n");
  sendFocus(QEvent::FocusIn);
  ASSERT_TRUE(view->hasSystemCaret());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_NE(accessible, nullptr);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("alpha beta\ngamma"));

  struct Case {
    std::uint64_t caret;
    int row;
    int offset;  // in the text the interface offers
  };
  const Case cases[] = {{6, 0, 6}, {12, 1, 12}, {0, 0, 0}};
  for (const Case& c : cases) {
    host->doc.placeAt(c.caret);
    const QImage image = paint();
    const QRect caret = view->systemCaretRect();
    ASSERT_FALSE(caret.isEmpty()) << c.caret;
    EXPECT_EQ(caret.y(), static_cast<int>(std::lround(c.row * rowHeight()))) << c.caret;
    EXPECT_EQ(caret.height(), static_cast<int>(std::lround(rowHeight())));
    EXPECT_EQ(caret.width(), view->caretWidthPixels());
    // The caret bar is painted in the text colour at the reported place.
    EXPECT_EQ(image.pixelColor(caret.x(), caret.center().y()), context->color(kViewText)) << c.caret;
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
              caret.translated(view->viewport()->pos()));
    EXPECT_EQ(text->cursorPosition(), c.offset) << c.caret;
    EXPECT_EQ(text->characterRect(c.offset).left(), view->viewport()->mapToGlobal(caret.topLeft()).x());
  }

  sendFocus(QEvent::FocusOut);
  EXPECT_FALSE(view->hasSystemCaret());
  EXPECT_TRUE(view->systemCaretRect().isEmpty());
  EXPECT_FALSE(view->timer(CTailView::kBlinkTimer).isActive());
}

std::vector<std::pair<QAccessible::Event, int>> gTailAccessibleEvents;

TEST_F(CTailViewTest, AMovedCaretIsAnnouncedOnlyWhileAccessibilityIsActive) {
  open("alpha beta\ngamma\n");
  sendFocus(QEvent::FocusIn);
  paint();
  gTailAccessibleEvents.clear();
  const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
    const int position = event->type() == QAccessible::TextCaretMoved
                             ? static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()
                             : -1;
    gTailAccessibleEvents.emplace_back(event->type(), position);
  });
  QAccessible::setActive(true);
  if (!QAccessible::isActive()) {
    // Only a platform with an accessibility bridge turns it on; the offscreen one has none.
    QAccessible::installUpdateHandler(previous);
    GTEST_SKIP() << "no accessibility bridge on this platform";
  }
  host->doc.placeAt(13);
  paint();
  paint();  // the caret did not move again: nothing more is announced
  QAccessible::setActive(false);
  host->doc.placeAt(2);
  paint();
  QAccessible::installUpdateHandler(previous);
  const auto moved = std::count_if(gTailAccessibleEvents.begin(), gTailAccessibleEvents.end(),
                                   [](const auto& e) { return e.first == QAccessible::TextCaretMoved; });
  EXPECT_EQ(moved, 1);
  EXPECT_NE(std::find(gTailAccessibleEvents.begin(), gTailAccessibleEvents.end(),
                      std::make_pair(QAccessible::TextCaretMoved, 13)),
            gTailAccessibleEvents.end());
}

TEST_F(CTailViewTest, APaintRecordsItsStepsInTheLiveTrace) {
  LiveTraceBuffer buffer(std::string("trace.csv"));
  ViewTraceRedirect redirect(buffer);
  open(numberedLines(3), QSize(300, 120));
  std::vector<std::uint8_t> kinds;
  const auto take = [&] {
    kinds.clear();
    for (std::int64_t i = 0; i < buffer.count(); ++i) {
      const LiveTraceEvent& event = buffer.events()[i];
      kinds.push_back(event.kind);
      EXPECT_EQ(event.value, 1u) << int{event.kind};  // the view id
    }
  };
  const auto last = [&](std::uint8_t kind) -> const LiveTraceEvent& {
    for (std::int64_t i = buffer.count() - 1; i >= 0; --i) {
      if (buffer.events()[i].kind == kind) return buffer.events()[i];
    }
    static const LiveTraceEvent none;
    return none;
  };
  take();
  // Each paint: start, rows built, frame drawn, present, present sizes, end, in that order.
  const std::vector<std::uint8_t> paintOrder{kTracePaintStart, kTraceRowsBuilt,    kTraceFrameDrawn,
                                             kTracePresent,    kTracePresentSizes, kTracePaintEnd};
  const auto start = std::find(kinds.begin(), kinds.end(), kTracePaintStart);
  ASSERT_NE(start, kinds.end());
  EXPECT_EQ(std::vector<std::uint8_t>(start, start + std::min<std::ptrdiff_t>(6, kinds.end() - start)),
            paintOrder);
  EXPECT_EQ(last(kTracePaintStart).duration, 21u);  // the data end
  EXPECT_EQ(last(kTracePresent).value, 1u);

  view->resize(320, 140);
  QApplication::processEvents();
  const QSize inner = view->viewport()->size();
  EXPECT_EQ(last(kTraceResize).duration, packedSizes(inner.width(), inner.height()));
  view->invalidateLogView();
  EXPECT_EQ(buffer.events()[buffer.count() - 1].kind, kTraceInvalidate);
}

TEST_F(CTailViewTest, TheWheelWithCtrlChangesTheFontSize) {
  open(numberedLines(5));
  QWheelEvent forward(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &forward);
  EXPECT_EQ(host->fontDelta, 1);
}

}  // namespace
}  // namespace qv::app
