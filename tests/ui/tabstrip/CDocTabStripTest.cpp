/*
 * Drives a CDocTabStrip and checks its layout, scrolling, hit zones and the callbacks it makes.
 * The fixture fixes the theme, since the expected pixel sizes depend on it, and owns one Recorder
 * whose callbacks are plugged into the strips that makeStrip builds. Tests take points from the
 * strip's own rectangles and mostly call its mouse handlers directly; the strip answers through
 * the callbacks, which add lines to the recorder's list. A test that compares this list clears it
 * first, after the setup, so that the calls of the action under test stand alone.
 */
#include "ui/tabstrip/CDocTabStrip.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Format.h"
#include "ui/MenuDriver.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

using Part = CDocTabStrip::HitPart;

// Keys start at 100 so that a key mistaken for an index shows up in the recorded lines:
// makeTabs(3) gives keys 100 to 102 with titles "tab0" to "tab2". Two calls with the same
// arguments give equal lists, which the test for an unchanged list relies on.
std::vector<DocTabItem> makeTabs(int count, std::u16string_view prefix = u"tab") {
  std::vector<DocTabItem> tabs;
  for (int i = 0; i < count; ++i)
    tabs.push_back(DocTabItem{static_cast<std::uint32_t>(100 + i), qv::format(u"{}{}", prefix, i)});
  return tabs;
}

// Records every callback as one line, so a test states the whole conversation it expects.
struct Recorder {
  std::vector<std::string> calls;

  // The callbacks hold a pointer to this recorder, so it must outlive the strip and stay at its
  // address. As a fixture member it does: the strips are locals of the test bodies and go first.
  CDocTabStrip::Callbacks callbacks(bool withDragOut) {
    CDocTabStrip::Callbacks c;
    c.selectTab = [this](std::uint32_t key) { calls.push_back("select " + std::to_string(key)); };
    c.closeTab = [this](std::uint32_t key) { calls.push_back("close " + std::to_string(key)); };
    c.tabMenu = [this](std::uint32_t key, QPoint) { calls.push_back("menu " + std::to_string(key)); };
    c.moveTab = [this](std::uint32_t key, std::int64_t index) {
      calls.push_back("move " + std::to_string(key) + " to " + std::to_string(index));
    };
    // Left unset otherwise, which stands for an owner that takes no dragged tabs.
    if (withDragOut)
      c.dragTabOut = [this](std::uint32_t key) { calls.push_back("dragOut " + std::to_string(key)); };
    c.historyMenu = [this](std::uint32_t key, QPoint) { calls.push_back("history " + std::to_string(key)); };
    c.newTab = [this] { calls.push_back("new"); };
    c.newTabMenu = [this](QPoint) { calls.push_back("newMenu"); };
    return c;
  }
};

class DocTabStripTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::currentTheme().apply(false, 96); }

  // A strip of `width` × 32 with `count` tabs.
  std::unique_ptr<CDocTabStrip> makeStrip(int width, int count, bool compact = false, bool dragOut = false) {
    auto strip = std::make_unique<CDocTabStrip>(nullptr, compact);
    strip->resize(width, 32);
    strip->setCallbacks(recorder.callbacks(dragOut));
    strip->setTabs(makeTabs(count), 0);
    return strip;
  }

  static QPoint middleOf(const QRect& r) { return r.center(); }

  Recorder recorder;
};

TEST_F(DocTabStripTest, TabWidthsAreKeptBetweenLimits) {
  auto strip = makeStrip(2000, 0);
  std::vector<DocTabItem> tabs = makeTabs(2);
  tabs[1].title = std::u16string(200, u'W');
  strip->setTabs(tabs, 0);
  // "tab0" needs less than the lower limit and gets 96; 200 wide letters would need far more than
  // the upper one and get 240.
  EXPECT_EQ(strip->measureTab(0), 96);
  EXPECT_EQ(strip->measureTab(1), 240);
  EXPECT_EQ(strip->preferredHeight(), 32);
  // Without tabs a normal strip asks for no height, but a compact one still does, as its new-tab
  // buttons remain.
  strip->setTabs({}, 0);
  EXPECT_EQ(strip->preferredHeight(), 0);
  CDocTabStrip compact(nullptr, true);
  EXPECT_EQ(compact.preferredHeight(), 26);
}

TEST_F(DocTabStripTest, SingleTabWiderThanTheRoomIsCut) {
  auto strip = makeStrip(100, 0);
  std::vector<DocTabItem> tabs = makeTabs(1);
  tabs[0].title = std::u16string(200, u'W');
  strip->setTabs(tabs, 0);
  ASSERT_TRUE(strip->overflow());
  // The 72 pixels kept free are three buttons of 24. The tab is cut to 28, scroll-left starts
  // right there, and the list button at 76 ends at the strip's edge, 100.
  EXPECT_EQ(strip->tabRects()[0], QRect(0, 0, 100 - 72, 32));
  EXPECT_EQ(strip->scrollLeftRect(), QRect(28, 0, 24, 32));
  EXPECT_EQ(strip->listRect(), QRect(76, 0, 24, 32));
}

TEST_F(DocTabStripTest, OverflowKeepsTheActiveTabInViewAndWideningResetsIt) {
  auto strip = makeStrip(500, 0);
  strip->show();  // a hidden widget gets its resize events only when shown
  strip->setTabs(makeTabs(12), 11);
  ASSERT_TRUE(strip->overflow());
  // A tab scrolled out of view keeps its place in tabRects() with an empty rectangle, so indexes
  // stay valid and emptiness tells whether a tab is shown.
  EXPECT_FALSE(strip->tabRects()[11].isEmpty());
  EXPECT_GT(strip->firstVisible(), 0);
  EXPECT_TRUE(strip->tabRects()[0].isEmpty());

  // Far more than there is to scroll: the first visible tab stops at 0. Scrolling by hand may push
  // the active tab out of view.
  strip->scrollTabs(-100);
  EXPECT_EQ(strip->firstVisible(), 0);
  EXPECT_TRUE(strip->tabRects()[11].isEmpty());
  strip->resize(520, 32);  // a resize brings the active tab back
  EXPECT_FALSE(strip->tabRects()[11].isEmpty());

  // Twelve tabs of at most 240 pixels need at most 2880, so at 3000 the overflow must end, the
  // scroll position return to 0 and the list button vanish.
  strip->resize(3000, 32);
  EXPECT_FALSE(strip->overflow());
  EXPECT_EQ(strip->firstVisible(), 0);
  EXPECT_TRUE(strip->listRect().isEmpty());
  for (const QRect& r : strip->tabRects()) EXPECT_FALSE(r.isEmpty());
}

TEST_F(DocTabStripTest, WheelAndScrollButtonsMoveTheFirstVisibleTab) {
  auto strip = makeStrip(400, 10);
  ASSERT_TRUE(strip->overflow());
  // One wheel notch is 120 units and moves by one tab; a negative delta goes towards the later
  // tabs.
  strip->OnMouseWheel(-120);
  EXPECT_EQ(strip->firstVisible(), 1);
  // The press itself scrolls, before the button is released. The release then ends the press, so
  // that the wheel step starts from a clean state.
  strip->OnLButtonDown(middleOf(strip->scrollRightRect()));
  EXPECT_EQ(strip->firstVisible(), 2);
  strip->OnLButtonUp(middleOf(strip->scrollRightRect()));
  strip->OnMouseWheel(120);
  EXPECT_EQ(strip->firstVisible(), 1);
}

TEST_F(DocTabStripTest, HitTestZones) {
  auto strip = makeStrip(2000, 2);
  std::vector<DocTabItem> tabs = makeTabs(2);
  tabs[1].historyState = 1;
  strip->setTabs(tabs, 0);
  const QRect r = strip->tabRects()[1];
  struct Case {
    QPoint point;
    Part part;
    int index;
  };
  // The first two points share their x and differ in height: the history button does not fill the
  // tab, and above it the tab itself is hit. A point beyond the last tab gives None with index -1.
  const Case cases[] = {
      {QPoint(r.x() + 30, 16), Part::History, 1},
      {QPoint(r.x() + 30, 3), Part::Tab, 1},
      {QPoint(r.right() - 10, 16), Part::Close, 1},
      {QPoint(r.x() + 50, 16), Part::Tab, 1},
      {QPoint(5, 16), Part::Tab, 0},
      {QPoint(1900, 16), Part::None, -1},
      {QPoint(strip->tabRects()[0].right() - 10, 16), Part::Close, 0},
  };
  for (const Case& c : cases) {
    const CDocTabStrip::Hit hit = strip->hitTest(c.point);
    EXPECT_EQ(hit.part, c.part) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(hit.index, c.index) << c.point.x() << "," << c.point.y();
  }
}

TEST_F(DocTabStripTest, ReorderDragReportsTheNewIndex) {
  struct Case {
    int dropAt;  // the drop index the mouse is released at
    std::vector<std::string> expected;
  };
  // The drop index counts gaps with the dragged tab still in place, while moveTab gets the index
  // after its removal. For tab 2, gap 5 becomes index 4 and gap 4 becomes 3; gaps 2 and 3 both lie
  // beside the tab itself, so no move is reported. The select comes from the press.
  const Case cases[] = {
      {2, {"select 102"}},
      {3, {"select 102"}},
      {0, {"select 102", "move 102 to 0"}},
      {5, {"select 102", "move 102 to 4"}},
      {4, {"select 102", "move 102 to 3"}},
  };
  for (const Case& c : cases) {
    auto strip = makeStrip(2000, 5);
    recorder.calls.clear();
    const std::vector<QRect> rects = strip->tabRects();
    // Pressing 20 pixels left of the middle leaves a way to go when the drop is on the same tab:
    // for drop index 2 the pointer travels 18 pixels, enough to start a drag, instead of 2.
    const QPoint down = middleOf(rects[2]) - QPoint(20, 0);
    // Just left of a tab's middle drops before it; beyond the last tab drops at the end.
    const QPoint drop =
        c.dropAt < 5 ? QPoint(rects[c.dropAt].center().x() - 2, 16) : QPoint(rects[4].right() + 20, 16);
    strip->OnLButtonDown(down);
    strip->OnMouseMove(drop);
    // Drag state and drop index are read before the release, which ends the drag.
    EXPECT_TRUE(strip->dragging());
    EXPECT_EQ(strip->dropIndex(), c.dropAt);
    strip->OnLButtonUp(drop);
    EXPECT_EQ(recorder.calls, c.expected) << "drop index " << c.dropAt;
    EXPECT_FALSE(strip->dragging());
  }
}

TEST_F(DocTabStripTest, DragOutStartsWhenThePointerLeavesTheStripOnlyWhenTheOwnerTakesDrags) {
  auto pane = makeStrip(2000, 3, false, true);
  recorder.calls.clear();
  const QPoint down = middleOf(pane->tabRects()[1]);
  pane->OnLButtonDown(down);
  // Along the strip the tab is reordered in place, even when the owner takes drags out.
  pane->OnMouseMove(down + QPoint(200, 0));
  EXPECT_TRUE(pane->dragging());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"select 101"}));
  // 40 pixels below the strip's lower edge. Leaving hands the tab over during the move, so the
  // drag is over without a release and no move is reported.
  pane->OnMouseMove(QPoint(down.x(), 32 + 40));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"select 101", "dragOut 101"}));
  EXPECT_FALSE(pane->dragging());

  auto terminal = makeStrip(2000, 3, true, false);
  recorder.calls.clear();
  const QPoint tdown = middleOf(terminal->tabRects()[1]);
  terminal->OnLButtonDown(tdown);
  // Without a taker for drags, a movement straight down starts nothing; one along the strip still
  // begins a reorder.
  terminal->OnMouseMove(tdown + QPoint(0, 12));
  EXPECT_FALSE(terminal->dragging());
  terminal->OnMouseMove(tdown + QPoint(200, 0));
  EXPECT_TRUE(terminal->dragging());
}

TEST_F(DocTabStripTest, TabsReplacedDuringAPressEndTheDrag) {
  auto strip = makeStrip(2000, 5);
  strip->OnLButtonDown(middleOf(strip->tabRects()[4]));
  // The pressed tab, index 4, no longer exists in the new list of two, so the strip must drop the
  // press: a kept index would point past the end.
  strip->setTabs(makeTabs(2), 0);
  strip->OnMouseMove(QPoint(5, 16));
  EXPECT_FALSE(strip->dragging());
  recorder.calls.clear();
  // The release lands on tab 0 and must not act on it, nor report a move for the tab that is gone.
  strip->OnLButtonUp(QPoint(5, 16));
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(DocTabStripTest, CloseNeedsPressAndReleaseOnTheSameZone) {
  auto strip = makeStrip(2000, 3);
  const auto closeOf = [&](int i) { return QPoint(strip->tabRects()[i].right() - 10, 16); };
  recorder.calls.clear();
  // Closing happens on release, and only if it hits the close zone that was pressed. The empty
  // list also shows that pressing a close zone does not select its tab.
  strip->OnLButtonDown(closeOf(1));
  strip->OnLButtonUp(closeOf(2));
  EXPECT_TRUE(recorder.calls.empty());
  strip->OnLButtonDown(closeOf(1));
  strip->OnLButtonUp(closeOf(1));
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"close 101"});
}

TEST_F(DocTabStripTest, MouseButtonsThroughQtEvents) {
  auto strip = makeStrip(2000, 3);
  strip->show();
  recorder.calls.clear();
  // QTest sends a press and a release as real Qt events, so this covers the way from Qt's buttons
  // to the strip's handlers, which direct calls bypass.
  QTest::mouseClick(strip.get(), Qt::MiddleButton, {}, middleOf(strip->tabRects()[2]));
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"close 102"});  // closed, not selected
  recorder.calls.clear();
  QTest::mouseClick(strip.get(), Qt::RightButton, {}, middleOf(strip->tabRects()[1]));
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"menu 101"});
  recorder.calls.clear();
  QTest::mouseClick(strip.get(), Qt::LeftButton, {}, middleOf(strip->tabRects()[0]));
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"select 100"});
}

TEST_F(DocTabStripTest, HistoryButtonSelectsThenOpensItsMenu) {
  auto strip = makeStrip(2000, 0);
  std::vector<DocTabItem> tabs = makeTabs(2);
  tabs[1].historyState = 3;
  strip->setTabs(tabs, 0);
  recorder.calls.clear();
  // Both calls come from the press alone, and their order counts: the tab is selected before its
  // history menu is asked for.
  strip->OnLButtonDown(middleOf(strip->historyButtonRect(1)));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"select 101", "history 101"}));
}

TEST_F(DocTabStripTest, InsertionIndexAndDropMarker) {
  auto strip = makeStrip(2000, 0);
  // With no tabs there is no place to insert at, hence -1 and not 0.
  EXPECT_EQ(strip->insertionIndexAt(10), -1);
  strip->setTabs(makeTabs(3), 0);
  const std::vector<QRect> r = strip->tabRects();
  EXPECT_EQ(strip->insertionIndexAt(0), 0);
  // Right of a tab's middle means after it, so tab 1 gives 2; beyond the last tab the result is
  // the tab count, 3.
  EXPECT_EQ(strip->insertionIndexAt(r[1].center().x() + 2), 2);
  EXPECT_EQ(strip->insertionIndexAt(1900), 3);
}

TEST_F(DocTabStripTest, ListMenuShowsLiteralAmpersandsAndSelects) {
  auto strip = makeStrip(300, 0);
  std::vector<DocTabItem> tabs = makeTabs(6);
  tabs[4].title = u"R&D";
  strip->setTabs(tabs, 0);
  ASSERT_TRUE(strip->overflow());
  QString shown;
  bool firstChecked = false;
  // Must be set up before the press: the menu opens and is answered while OnLButtonDown runs, and
  // the values it stores are checked afterwards.
  ui::test::whenMenuOpens([&](QMenu& menu) {
    shown = menu.actions().at(4)->text();
    firstChecked = menu.actions().at(0)->isChecked();
    menu.setActiveAction(menu.actions().at(4));
    QTest::keyClick(&menu, Qt::Key_Return);
  });
  recorder.calls.clear();
  strip->OnLButtonDown(middleOf(strip->listRect()));
  // QMenu takes a single "&" as a mnemonic mark, so the title's "&" has to be doubled to be shown.
  EXPECT_EQ(shown, QStringLiteral("R&&D"));
  EXPECT_TRUE(firstChecked);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"select 104"});
}

TEST_F(DocTabStripTest, SetTabsWithTheSameListChangesNothing) {
  auto strip = makeStrip(500, 12);
  // Moves away from active tab 0. Setting an equal list with the same active index must not bring
  // that tab back into view, or each refresh would undo the user's scrolling.
  strip->scrollTabs(+3);
  const int first = strip->firstVisible();
  strip->setTabs(makeTabs(12), 0);
  EXPECT_EQ(strip->firstVisible(), first);
  strip->setTabs(makeTabs(12), 40);  // beyond the end: the last tab
  EXPECT_EQ(strip->activeIndex(), 11);
  EXPECT_FALSE(strip->tabRects()[11].isEmpty());
}

TEST_F(DocTabStripTest, CompactButtonsFollowTheRow) {
  auto strip = makeStrip(2000, 2, true);
  // QRect::right() is x + width - 1, so the + 1 puts the button directly against the last tab with
  // no gap.
  EXPECT_EQ(strip->newRect(), QRect(strip->tabRects()[1].right() + 1, 0, 26, 32));
  EXPECT_EQ(strip->newMenuRect().x(), strip->newRect().right() + 1);
  recorder.calls.clear();
  strip->OnLButtonDown(middleOf(strip->newRect()));
  strip->OnLButtonDown(middleOf(strip->newMenuRect()));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"new", "newMenu"}));
  strip->setTabs({}, 0);
  EXPECT_EQ(strip->newRect().x(), 0);
}

// A tab is as wide as its title needs: the painter's elision never cuts a title the strip has room for,
// active (bold) or not, whatever the fractional width of the text.
TEST_F(DocTabStripTest, TitlesThatFitAreShownWhole) {
  CDocTabStrip strip(nullptr, false);
  strip.resize(1400, 32);
  std::vector<DocTabItem> tabs;
  const char16_t* titles[] = {u"alpha.log", u"beta.log",    u"gamma-service.log",
                              u"i.log",     u"WWWWWWW.log", u"access_2026-12-14.log"};
  std::uint32_t key = 1;
  for (const char16_t* title : titles) tabs.push_back(DocTabItem{key++, title});
  // Each tab takes its turn as the active one, so each title is checked in the bold and in the
  // plain font.
  for (std::size_t active = 0; active < tabs.size(); ++active) {
    strip.setTabs(tabs, active);
    const ui::Theme& theme = ui::currentTheme();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      const QRect& r = strip.tabRects().at(i);
      // An empty rectangle would mean the tab did not fit, and its title width would say nothing.
      ASSERT_FALSE(r.isEmpty());
      const QFont font = i == active ? *theme.uiBoldFont : *theme.uiFont;
      const int titleWidth = r.width() - theme.scale(24) - theme.scale(26);
      const QString title = QString::fromStdU16String(tabs[i].title);
      // elidedText returns the text unchanged when it fits the given width, so equality means
      // nothing was cut.
      EXPECT_EQ(QFontMetrics(font).elidedText(title, Qt::ElideRight, titleWidth), title)
          << title.toStdString() << (i == active ? " active" : "");
    }
  }
}

}  // namespace
}  // namespace qv::app
