/*
 * Drives a tool panel through fake views and checks which view is active, how the header lays out
 * its tabs and buttons, and what its commands and menus do. The fakes and the owner's callbacks
 * write to one shared journal, so a test can compare the exact order of calls across both. A test
 * normally builds the panel with makePanel, sets the fakes' actions, selects a view so that the
 * header reads them, empties the journal and then acts. Menus are answered by a replaceable
 * runner, and painting is checked on grabbed images.
 */
#include "ui/toolpanel/CToolPanel.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/ToolPanelButton.h"

namespace qv::app {
namespace {

// What the panel did to its views and asked of its owner, one line per call, in order.
struct PanelJournal {
  std::vector<std::string> calls;
  // Counted apart from the calls, so that takeCalls() does not reset it.
  int destroyed = 0;
};

// A view with fixed texts that records what the panel asks of it. The panel owns it, while the
// journal is held by reference and must outlive it, since the destructor still writes there.
class FakeToolView : public IToolView {
 public:
  FakeToolView(PanelJournal& journal, std::u16string key, std::u16string title, std::u16string badge = {})
      : journal_(journal), key_(std::move(key)), title_(std::move(title)), badge_(std::move(badge)) {}
  ~FakeToolView() override { ++journal_.destroyed; }

  std::u16string_view toolKey() const override { return key_; }
  std::u16string title() const override { return title_; }
  std::u16string description() const override { return u"About " + title_; }
  std::u16string badge() const override { return badge_; }
  QWidget* createWindow(QWidget* parent) override {
    log("create");
    // The parent owns the window, so the view keeps a plain pointer and never deletes it.
    window_ = new QWidget(parent);
    // Starts hidden, so that a visible window proves the panel showed it.
    window_->hide();
    return window_;
  }
  QWidget* window() const override { return window_; }
  std::vector<HeaderAction> headerActions() const override { return actions; }
  void runHeaderAction(std::int32_t id) override { log("run " + std::to_string(id)); }
  void applyTheme() override { log("theme"); }
  void focus() override { log("focus"); }
  void setActive(bool active) override { log(active ? "active" : "inactive"); }

  // Public, so that a test can change the actions after the panel has taken the view. The header
  // picks up the change at the next selectView.
  std::vector<HeaderAction> actions;

 private:
  void log(const std::string& what) { journal_.calls.push_back(qv::toUtf8(key_) + " " + what); }

  PanelJournal& journal_;
  std::u16string key_;
  std::u16string title_;
  std::u16string badge_;
  QWidget* window_ = nullptr;
};

// A mouse move straight to the panel, so that no window needs to be shown or under the cursor.
void moveMouseOverPanel(CToolPanel& panel, QPoint point) {
  QMouseEvent move(QEvent::MouseMove, point, panel.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // Delivered before the call returns, so the hover state can be checked right after.
  QCoreApplication::sendEvent(&panel, &move);
}

// The tooltip "Action <id>" is what later checks expect as the button's tip, and as the menu text
// when menuText is empty.
HeaderAction toolAction(std::int32_t id, bool menuOnly = false, bool enabled = true) {
  HeaderAction action;
  action.id = id;
  action.glyph = 0xE710;
  action.tooltip = qv::format(u"Action {}", id);
  action.menuOnly = menuOnly;
  action.enabled = enabled;
  return action;
}

class ToolPanelTest : public ::testing::Test {
 protected:
  // The expected pixel positions hold at 96 dpi, where one layout unit is one pixel.
  void SetUp() override { ui::currentTheme().apply(false, 96); }

  // A panel of `width` × 200 with views keyed "v0".. titled "View 0"..
  void makePanel(int width, int views, std::u16string badge = {}) {
    panel = std::make_unique<CToolPanel>();
    panel->resize(width, 200);
    // Shown, so that a later resize reaches the panel at once.
    panel->show();
    CToolPanel::Callbacks callbacks;
    callbacks.hidePanel = [this] { journal.calls.push_back("hide"); };
    callbacks.toggleMaximize = [this] { journal.calls.push_back("maximize"); };
    // The panel only asks to be collapsed or expanded; its owner does it. This callback plays the
    // owner, so a click that asks for expansion really changes the state.
    callbacks.toggleCollapse = [this] {
      journal.calls.push_back("collapse");
      panel->setCollapsed(!panel->collapsed());
    };
    callbacks.viewSelected = [this](std::u16string_view key) {
      journal.calls.push_back("selected " + qv::toUtf8(key));
    };
    panel->setCallbacks(callbacks);
    for (int i = 0; i < views; ++i) {
      // Only view 1 gets the badge, so its neighbours serve as tabs without one.
      auto view = std::make_unique<FakeToolView>(journal, qv::format(u"v{}", i), qv::format(u"View {}", i),
                                                 i == 1 ? badge : std::u16string());
      // The pointer is taken before the move gives the view to the panel. It stays valid only as
      // long as that panel lives.
      fakes.push_back(view.get());
      panel->addView(std::move(view));
    }
  }

  // Returns the calls so far and empties the journal, so each check sees only what happened since
  // the last one.
  std::vector<std::string> takeCalls() { return std::exchange(journal.calls, {}); }

  // Declared before the panel and therefore destroyed after it, because the views count their
  // destruction here while the panel goes away.
  PanelJournal journal;
  std::vector<FakeToolView*> fakes;
  std::unique_ptr<CToolPanel> panel;
};

TEST_F(ToolPanelTest, SelectingCreatesTheWindowOnceAndReportsOnlyAChange) {
  makePanel(900, 3);
  panel->setShown(true);
  panel->selectView(u"v2");
  // The window is created before the view is made active, and the owner hears of the change last.
  // Views 0 and 1 were never selected, so no window was made for them.
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"v2 create", "v2 active", "selected v2"}));
  ASSERT_NE(fakes[2]->window(), nullptr);
  EXPECT_FALSE(fakes[2]->window()->isHidden());
  // The header takes the top 32 px, which leaves 200 - 32 = 168 for the view.
  EXPECT_EQ(fakes[2]->window()->geometry(), QRect(0, 32, 900, 168));
  EXPECT_EQ(panel->currentKey(), u"v2");

  // The same key again: no report, but the header is refreshed and the window shown.
  fakes[2]->actions = {toolAction(5)};
  fakes[2]->window()->hide();
  panel->selectView(u"v2");
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_EQ(panel->visibleActions(), std::vector<int>{0});
  EXPECT_FALSE(fakes[2]->window()->isHidden());

  // An unknown key selects the first view; the old one is hidden and made inactive.
  panel->selectView(u"nothing");
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"v2 inactive", "v0 create", "v0 active", "selected v0"}));
  EXPECT_TRUE(fakes[2]->window()->isHidden());
  EXPECT_EQ(panel->activeIndex(), 0);
}

TEST_F(ToolPanelTest, OnlyAShownPanelActivatesItsViewAndHidingDeactivatesIt) {
  makePanel(900, 2);
  EXPECT_EQ(panel->currentView(), nullptr);
  EXPECT_EQ(panel->currentKey(), u"");
  panel->selectView(u"v1");
  // Selecting in a panel that is not set as shown still creates the window and reports the change,
  // but the view is not told it is active.
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"v1 create", "selected v1"}));
  panel->setShown(true);
  // The repeated call must not activate the view a second time.
  panel->setShown(true);
  panel->setShown(false);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"v1 active", "v1 inactive"}));
}

TEST_F(ToolPanelTest, DestroyingThePanelDestroysItsViews) {
  makePanel(600, 3);
  // Only v1 ever gets a window; the two views without one must be destroyed as well.
  panel->selectView(u"v1");
  panel.reset();
  EXPECT_EQ(journal.destroyed, 3);
}

TEST_F(ToolPanelTest, ActionsFillTheSlotsAndTheRestGoToTheMoreActionsMenu) {
  struct Case {
    const char* name;
    int width;
    std::vector<HeaderAction> actions;
    std::vector<int> visible;
    std::vector<int> overflow;
  };
  std::vector<HeaderAction> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(toolAction(i));
  const std::vector<HeaderAction> three = {toolAction(10), toolAction(11), toolAction(12)};
  const std::vector<HeaderAction> menuOnly = {toolAction(20, true), toolAction(21, true)};
  const std::vector<HeaderAction> mixed = {toolAction(30, true), toolAction(31), toolAction(32)};
  // The same sum gives the other widths: 400 leaves x = 304 and (304 - 158) / 28 = 5 slots, enough
  // for three actions, while 300 leaves x = 204 and one slot, which the menu button takes. At 1200
  // there is room for more than eight, so the number of action buttons sets the limit. The lists
  // hold indexes into the view's actions, not ids.
  const Case cases[] = {
      {"nine actions show eight", 1200, nine, {0, 1, 2, 3, 4, 5, 6, 7}, {8}},
      {"menu-only actions are never buttons", 1200, menuOnly, {}, {0, 1}},
      {"a menu-only action sorts into the overflow by index", 1200, mixed, {1, 2}, {0}},
      {"enough room shows all", 400, three, {0, 1, 2}, {}},
      // x = 330 - 4 - 84 - 8 = 234; (234 - 158) / 28 = 2 slots, one of them for the menu button.
      {"a narrow panel keeps 150 px for tabs", 330, three, {0}, {1, 2}},
      {"no slot left", 300, three, {}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    // Replaces the panel of the previous case and destroys its view, so the list of fakes has to
    // be empty by now.
    makePanel(c.width, 1);
    // Set before selecting, because selectView is what lays out the header from the actions.
    fakes[0]->actions = c.actions;
    panel->selectView(u"v0");
    EXPECT_EQ(panel->visibleActions(), c.visible) << c.name;
    EXPECT_EQ(panel->overflowActions(), c.overflow) << c.name;
    // The menu button shows exactly when something overflowed.
    EXPECT_EQ(!panel->button(CToolPanel::kCmdMoreActions)->isHidden(), !c.overflow.empty()) << c.name;
    for (int i = 0; i < CToolPanel::kActionButtonCount; ++i) {
      EXPECT_EQ(!panel->button(CToolPanel::kCmdFirstAction + i)->isHidden(),
                i < static_cast<int>(c.visible.size()))
          << c.name << " button " << i;
    }
    // These pointers die with the panel at the next makePanel, and fakes[0] must then be the new
    // view.
    fakes.clear();
  }
}

TEST_F(ToolPanelTest, ActionButtonsSitLeftOfThePanelButtonsFirstActionLeftmost) {
  makePanel(900, 1);
  fakes[0]->actions = {toolAction(1), toolAction(2)};
  fakes[0]->actions[1].checked = true;
  fakes[0]->actions[0].enabled = false;
  panel->selectView(u"v0");
  // hide at 900 - 4 - 28, maximize and collapse to its left, then an 8 px gap.
  EXPECT_EQ(panel->button(CToolPanel::kCmdHide)->geometry(), QRect(868, 3, 28, 26));
  EXPECT_EQ(panel->button(CToolPanel::kCmdCollapse)->geometry().left(), 812);
  // The gap ends the action area at 812 - 8 = 804. Two buttons of 28 px end there, so the first
  // starts at 748 and the second at 776.
  EXPECT_EQ(panel->button(CToolPanel::kCmdFirstAction)->geometry(), QRect(748, 3, 28, 26));
  EXPECT_EQ(panel->button(CToolPanel::kCmdFirstAction + 1)->geometry(), QRect(776, 3, 28, 26));
  EXPECT_FALSE(panel->button(CToolPanel::kCmdFirstAction)->isEnabled());
  EXPECT_TRUE(panel->button(CToolPanel::kCmdFirstAction + 1)->on());
  EXPECT_EQ(panel->button(CToolPanel::kCmdFirstAction + 1)->tip(), u"Action 2");
}

TEST_F(ToolPanelTest, ANarrowPanelKeepsTheActiveTabAndListsTheOthersUnderMoreTools) {
  makePanel(420, 6);
  panel->selectView(u"v5");
  // A reference into the panel, so it follows later layouts. It is read here before the panel is
  // resized.
  const std::vector<int>& hidden = panel->hiddenTabs();
  ASSERT_FALSE(hidden.empty());
  // The selected tab is the last in view order and would be the first to fall off, yet it must
  // keep its place.
  EXPECT_FALSE(panel->tabRect(5).isEmpty());
  EXPECT_TRUE(std::is_sorted(hidden.begin(), hidden.end()));
  std::u16string tip = u"More tools: ";
  // The tip names the hidden views by title, in the order of their indexes.
  for (std::size_t i = 0; i < hidden.size(); ++i) tip += (i > 0 ? u", " : u"") + fakes[hidden[i]]->title();
  ToolPanelButton* more = panel->button(CToolPanel::kCmdMoreTools);
  EXPECT_EQ(more->tip(), tip);
  EXPECT_FALSE(more->isHidden());
  // Shown tabs are laid from 8 px on in view order, and the button follows the last one by 2 px.
  int x = 8;
  int last = 0;
  for (std::size_t i = 0; i < panel->viewCount(); ++i) {
    const QRect r = panel->tabRect(i);
    // A hidden tab has an empty rectangle and takes no room in the row.
    if (r.isEmpty()) continue;
    EXPECT_EQ(r.left(), x) << i;
    EXPECT_EQ(r.height(), 32);
    // QRect::right() is one less than left + width, so the sum is used to get where the next tab
    // starts.
    x = r.left() + r.width();
    last = x;
  }
  EXPECT_EQ(more->geometry().left(), last + 2);
  // The shown tabs end before the collapse button.
  EXPECT_LE(more->geometry().right(), panel->button(CToolPanel::kCmdCollapse)->geometry().left());

  // A wide panel shows every tab and no More tools button.
  panel->resize(1600, 200);
  EXPECT_TRUE(panel->hiddenTabs().empty());
  EXPECT_TRUE(more->isHidden());
}

TEST_F(ToolPanelTest, BadgesWidenTheirTabs) {
  makePanel(1200, 2, u"12");
  const int plain = panel->tabRect(0).width();
  panel->selectView(u"v0");
  // "VIEW 0" and "VIEW 1" are as wide; the badge adds its text and 14 px.
  EXPECT_GT(panel->tabRect(1).width(), plain + 14);
  // The caption is the title in capitals and leaves the badge out.
  EXPECT_EQ(CToolPanel::tabCaption(*fakes[1]), u"VIEW 1");
}

TEST_F(ToolPanelTest, CommandsRunTheCallbacksAndTheVisibleActions) {
  makePanel(900, 1);
  fakes[0]->actions = {toolAction(41), toolAction(42)};
  panel->selectView(u"v0");
  takeCalls();
  panel->OnCommand(CToolPanel::kCmdHide);
  panel->OnCommand(CToolPanel::kCmdMaximize);
  // The command counts visible actions from zero, so this one runs the second action, whose id is
  // 42.
  panel->OnCommand(CToolPanel::kCmdFirstAction + 1);
  panel->OnCommand(CToolPanel::kCmdFirstAction + 2);  // beyond the visible actions
  // A command the panel does not know is ignored.
  panel->OnCommand(799);
  // A real click on the button must end in the same place as its command, here the action with id
  // 41.
  QTest::mouseClick(panel->button(CToolPanel::kCmdFirstAction), Qt::LeftButton);
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"hide", "maximize", "v0 run 42", "v0 run 41"}));
}

TEST_F(ToolPanelTest, TheMoreActionsMenuOffersTheOverflowAndNeverRunsADisabledAction) {
  makePanel(1200, 1);
  // The first two are menu-only and the second of them is disabled. The third gets a button and so
  // must not appear in the menu.
  fakes[0]->actions = {toolAction(1, true), toolAction(2, true, false), toolAction(3)};
  fakes[0]->actions[0].menuText = u"First in the menu";
  fakes[0]->actions[0].checked = true;
  panel->selectView(u"v0");
  takeCalls();
  std::vector<std::pair<std::u16string, std::pair<bool, bool>>> items;
  std::uint32_t flags = 0;
  int answer = 0;
  // Stands in for showing the menu: it records the items and flags and returns the command the
  // user would have chosen.
  panel->menuRunner = [&](QMenu& menu, QPoint, std::uint32_t f) {
    items.clear();
    for (QAction* a : menu.actions())
      items.push_back({ui::fromQString(a->text()), {a->isChecked(), a->isEnabled()}});
    flags = f;
    return answer;
  };
  // Menu commands count from 1. Here 1 runs the first item, 2 is the disabled one, 0 means nothing
  // was chosen and 9 lies beyond the items, so a single run is expected from the four menus.
  for (const int chosen : {1, 2, 0, 9}) {
    answer = chosen;
    panel->OnCommand(CToolPanel::kCmdMoreActions);
  }
  // The list is cleared for each menu, so it holds the last one. The second item has no menuText
  // and falls back to its tooltip.
  EXPECT_EQ(items, (std::vector<std::pair<std::u16string, std::pair<bool, bool>>>{
                       {u"First in the menu", {true, true}}, {u"Action 2", {false, false}}}));
  EXPECT_EQ(flags, ui::kTrackRightAlign | ui::kTrackReturnCommand);
  EXPECT_EQ(takeCalls(), std::vector<std::string>{"v0 run 1"});
}

TEST_F(ToolPanelTest, TheMoreToolsMenuListsHiddenTabsWithBadgesAndSelectsTheChoice) {
  // So narrow that only the active tab fits, which puts the four others in the menu.
  makePanel(250, 5, u"3");
  panel->selectView(u"v4");
  takeCalls();
  ASSERT_EQ(panel->hiddenTabs(), (std::vector<int>{0, 1, 2, 3}));
  std::vector<std::pair<int, std::u16string>> items;
  panel->menuRunner = [&](QMenu& menu, QPoint, std::uint32_t) {
    // The command is recorded with the text, since the mapping from command to view is part of
    // what is checked.
    for (QAction* a : menu.actions()) items.push_back({ui::menuCommandOf(a), ui::fromQString(a->text())});
    // Commands are the view's index plus one, which leaves 0 free for no choice.
    return 2;  // View 1
  };
  panel->OnCommand(CToolPanel::kCmdMoreTools);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], (std::pair<int, std::u16string>{1, u"View 0"}));
  EXPECT_EQ(items[1], (std::pair<int, std::u16string>{2, u"View 1  (3)"}));
  EXPECT_EQ(panel->currentKey(), u"v1");
  // The chosen tab was hidden before. Becoming active must bring it into the row.
  EXPECT_FALSE(panel->tabRect(1).isEmpty());
  const std::vector<std::string> calls = takeCalls();
  // Focus comes after the selection is complete, so that it goes to a window that is already in
  // place.
  EXPECT_EQ(calls.back(), "v1 focus");
}

TEST_F(ToolPanelTest, ClickingATabOfACollapsedPanelExpandsItAndSelectsTheTab) {
  makePanel(900, 3);
  panel->selectView(u"v0");
  panel->setCollapsed(true);
  takeCalls();
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, panel->tabRect(2).center());
  // The panel is expanded first, then the view is selected and focused. No "active" appears,
  // because setShown was never called on this panel.
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{"collapse", "v2 create", "selected v2", "v2 focus"}));
  EXPECT_FALSE(panel->collapsed());
  // Outside the tabs nothing happens.
  QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(600, 16));
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(ToolPanelTest, CollapseAndMaximizeOnlyChangeTheirButtons) {
  makePanel(900, 1);
  panel->setCollapsed(true);
  panel->setMaximized(true);
  // The glyph and tip name what the next click does, so a collapsed panel offers to expand.
  EXPECT_EQ(panel->button(CToolPanel::kCmdCollapse)->glyph(), 0xE923);
  EXPECT_EQ(panel->button(CToolPanel::kCmdCollapse)->tip(), u"Expand panel");
  EXPECT_EQ(panel->button(CToolPanel::kCmdMaximize)->glyph(), 0xE70D);
  EXPECT_EQ(panel->button(CToolPanel::kCmdMaximize)->tip(), u"Restore panel size");
  panel->setCollapsed(false);
  panel->setMaximized(false);
  EXPECT_EQ(panel->button(CToolPanel::kCmdCollapse)->tip(), u"Collapse panel (tabs only)");
  EXPECT_EQ(panel->button(CToolPanel::kCmdMaximize)->tip(), u"Maximize panel");
  // The panel only records the two states; changing its size is left to the owner.
  EXPECT_EQ(panel->size(), QSize(900, 200));
  // Every glyph of the panel's buttons is drawn, with or without an icon face.
  for (const char16_t glyph : {0xE921, 0xE923, 0xE70E, 0xE70D, 0xE711, 0xE712}) {
    ToolPanelButton* b = panel->button(CToolPanel::kCmdHide);
    b->setGlyph(glyph);
    const QImage image = b->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
      // Adds one for each pixel that differs from the panel's background, so a blank button gives
      // zero.
      for (int x = 0; x < image.width(); ++x) ink += image.pixelColor(x, y) != ui::currentTheme().panel;
    }
    EXPECT_GT(ink, 3) << std::hex << static_cast<int>(glyph);
  }
}

TEST_F(ToolPanelTest, HoveringATabSetsItsDescriptionAsTooltip) {
  makePanel(900, 2);
  panel->selectView(u"v0");
  moveMouseOverPanel(*panel, panel->tabRect(1).center());
  EXPECT_EQ(panel->hoverIndex(), 1);
  EXPECT_EQ(panel->tabTooltipText(), u"About View 1");
  // Below the header, so no tab is hovered and the tooltip text is cleared.
  moveMouseOverPanel(*panel, QPoint(600, 100));
  EXPECT_EQ(panel->hoverIndex(), -1);
  EXPECT_EQ(panel->tabTooltipText(), u"");
}

TEST_F(ToolPanelTest, PaintsTheHeaderWithUnderlineHoverAndBadgePill) {
  makePanel(900, 3, u"7");
  panel->selectView(u"v0");
  const ui::Theme& theme = ui::currentTheme();
  // Grabs the panel again at each call, so a check after a mouse move sees the new hover state.
  auto colourAt = [&](QPoint p) { return panel->grab().toImage().pixelColor(p); };

  const QRect active = panel->tabRect(0);
  // The underline: 2 px at the bottom, 8 px in from both ends.
  EXPECT_EQ(colourAt(QPoint(active.left() + 8, 31)), theme.accent);
  // Left of the underline's inset, and below it two rows higher, the plain background must show,
  // which fixes the line's start and thickness.
  EXPECT_EQ(colourAt(QPoint(active.left() + 4, 31)), theme.panel);
  EXPECT_EQ(colourAt(QPoint(active.left() + 8, 29)), theme.panel);
  // The header's top row is a border line, checked here at a point away from the tabs.
  EXPECT_EQ(colourAt(QPoint(400, 0)), theme.border);

  // Hovering a tab fills it, but never the active one.
  const QRect other = panel->tabRect(2);
  // A corner of the tab, clear of the caption, so that only the fill is sampled. It is read before
  // and after the hover.
  EXPECT_EQ(colourAt(QPoint(other.left() + 2, 3)), theme.panel);
  moveMouseOverPanel(*panel, other.center());
  EXPECT_EQ(colourAt(QPoint(other.left() + 2, 3)), theme.hover);
  moveMouseOverPanel(*panel, active.center());
  EXPECT_EQ(colourAt(QPoint(active.left() + 2, 3)), theme.panel);

  // The badge's pill sits right of the caption, filled in border; the tab without one has none.
  const QRect badged = panel->tabRect(1);
  // Its right end is 7 px inside the tab.
  EXPECT_EQ(colourAt(QPoint(badged.right() - 9, 16)), theme.border);
  EXPECT_EQ(colourAt(QPoint(other.right() - 5, 16)), theme.panel);
}

}  // namespace
}  // namespace qv::app
