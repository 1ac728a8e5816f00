/*
 * Runs a tab pane against a fake host and three fake document views. The host's PaneTabs is the
 * source of truth: layoutTabs reads it, fills the strip, picks the view for the active document's
 * kind and hands that view the key. Input on the strip or in a view goes the other way and ends up
 * as text in the host's list of calls, whose order the tests compare. A test that changes
 * host.pane itself must call layoutTabs again before it looks at the result.
 */
#include "ui/tabgroup/CTabGroupView.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Answers from plain fields that a test sets directly, and notes the calls it receives in order.
// moveTab and previousFilesMenu leave no trace, so a test cannot check them through calls.
struct FakeHost : ITabGroupHost {
  std::optional<PaneTabs> pane = PaneTabs{};
  std::map<std::uint32_t, DocumentKind> kinds;
  std::vector<std::string> calls;

  std::optional<PaneTabs> findPane(std::uint32_t) const override { return pane; }
  void activateDocument(std::uint32_t key) override {
    calls.push_back("activate " + std::to_string(key));
    // Moves the active index as well as noting the call, so that the pane finds the new tab when
    // it next asks for its state. A key that is not in the pane leaves the index alone.
    for (std::size_t i = 0; pane && i < pane->keys.size(); ++i)
      if (pane->keys[i] == key) pane->activeIndex = i;
  }
  std::u16string displayNameOf(std::uint32_t key) const override {
    return u"doc" + utf8ToUtf16(std::to_string(key));
  }
  DocumentKind documentKind(std::uint32_t key) const override {
    const auto it = kinds.find(key);
    // Documents are logs unless a test gives them another kind.
    return it == kinds.end() ? DocumentKind::Log : it->second;
  }
  // Odd keys are live and only key 1 carries a badge, so neighbouring tabs differ in what they
  // must show.
  bool tabLive(std::uint32_t key) const override { return key % 2 == 1; }
  TabBadges tabBadges(std::uint32_t key) const override { return TabBadges{key == 1, false, 0}; }
  void onViewActivated(std::uint32_t key) override {
    calls.push_back("viewActivated " + std::to_string(key));
  }
  void closeTab(std::uint32_t key) override { calls.push_back("close " + std::to_string(key)); }
  void showTabMenu(std::uint32_t key, QPoint) override { calls.push_back("tabMenu " + std::to_string(key)); }
  std::u16string tabTooltip(std::uint32_t) const override { return u"tip"; }
  void moveTab(std::uint32_t, std::int64_t) override {}
  void startTabDrag(std::uint32_t key) override { calls.push_back("drag " + std::to_string(key)); }
  void activatePane(std::uint32_t paneId) override { calls.push_back("pane " + std::to_string(paneId)); }
  void previousFilesMenu(std::uint32_t, QPoint) override {}
};

// Its window stays null until createWindow is called, which lets the tests see that a view nobody
// needed was never created.
struct FakeView : IPaneDocumentView {
  QWidget* created = nullptr;
  std::uint32_t key = 0;
  int keyChanges = 0;
  std::u16string emptyText;
  int themed = 0;

  QWidget* createWindow(QWidget* parent) override {
    // The parent widget owns the window; the fake keeps a plain pointer to it.
    created = new QWidget(parent);
    created->setFocusPolicy(Qt::StrongFocus);
    new QLineEdit(created);  // a child control, as a view's own scroll bars or editors
    return created;
  }
  QWidget* window() const override { return created; }
  void setDocumentKey(std::uint32_t k) override {
    // Counts real changes only, so being given the same key again does not add to it.
    if (k != key) ++keyChanges;
    key = k;
  }
  void setEmptyText(std::u16string_view text) override { emptyText = text; }
  void applyTheme() override { ++themed; }
};

struct FakeFindBar : IFindBar {
  QWidget widget;
  bool open = true;
  // The method is const but has to return a widget that can be changed, hence the cast.
  QWidget* window() const override { return const_cast<QWidget*>(&widget); }
  bool isOpen() const override { return open; }
};

class TabGroupViewTest : public ::testing::Test {
 protected:
  TabGroupViewTest() {
    ui::currentTheme().apply(false, 96);
    auto log = std::make_unique<FakeView>();
    auto events = std::make_unique<FakeView>();
    auto metrics = std::make_unique<FakeView>();
    // The plain pointers must be taken before the moves below, which leave the unique pointers
    // empty. They stay valid as long as the pane, which owns the views.
    logView = log.get();
    eventView = events.get();
    metricsView = metrics.get();
    pane = std::make_unique<CTabGroupView>(host, 7, std::move(log), std::move(events), std::move(metrics));
    pane->resize(600, 400);
  }

  // Declared before the pane and so destroyed after it, because the pane keeps calling this same
  // host.
  FakeHost host;
  FakeView* logView;
  FakeView* eventView;
  FakeView* metricsView;
  std::unique_ptr<CTabGroupView> pane;
};

TEST_F(TabGroupViewTest, EmptyPaneShowsOnlyTheLogViewWithItsText) {
  pane->show();
  pane->layoutTabs();
  EXPECT_TRUE(pane->tabStrip().isHidden());
  ASSERT_NE(logView->window(), nullptr);
  EXPECT_TRUE(logView->window()->isVisible());
  EXPECT_EQ(logView->window()->geometry(), QRect(0, 0, 600, 400));
  EXPECT_EQ(logView->emptyText, kEmptyPaneText);
  EXPECT_EQ(eventView->window(), nullptr);
  EXPECT_EQ(metricsView->window(), nullptr);
  // With no tabs the index is 0, so it does not by itself mean that a document exists.
  EXPECT_EQ(pane->activeTabIndex(), 0u);
}

TEST_F(TabGroupViewTest, TabsDescribeTheDocumentsAndTheActiveIndexIsLimited) {
  host.pane = PaneTabs{{1, 2, 3}, 9};
  pane->show();
  pane->layoutTabs();
  // Index 9 of three tabs is lowered to 2, the last one, which is why the log view is given key 3
  // below.
  EXPECT_EQ(pane->activeTabIndex(), 2u);
  const std::vector<DocTabItem>& tabs = pane->tabStrip().tabs();
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], (DocTabItem{1, u"doc1", true, true, false, false, 0}));
  EXPECT_EQ(tabs[1], (DocTabItem{2, u"doc2", false, false, false, false, 0}));
  EXPECT_EQ(pane->tabStrip().activeIndex(), 2);
  EXPECT_TRUE(pane->tabStrip().isVisible());
  EXPECT_EQ(pane->tabStrip().geometry(), QRect(0, 0, 600, 32));
  EXPECT_EQ(logView->key, 3u);
  // The strip takes 32 px of the height of 400, leaving 368 for the view.
  EXPECT_EQ(logView->window()->geometry(), QRect(0, 32, 600, 368));
}

TEST_F(TabGroupViewTest, EventLogTabCreatesItsViewAndKeepsTheFocus) {
  host.pane = PaneTabs{{1, 2}, 0};
  host.kinds[2] = DocumentKind::EventLog;
  pane->show();
  // A widget only has the focus while its window is the active one, so hasFocus would fail without
  // this.
  QApplication::setActiveWindow(pane.get());
  pane->layoutTabs();
  logView->window()->setFocus();
  ASSERT_TRUE(logView->window()->hasFocus());

  pane->tabStrip().OnLButtonDown(pane->tabStrip().tabRects()[1].center());
  pane->tabStrip().OnLButtonUp(pane->tabStrip().tabRects()[1].center());
  // The pane is activated before the document, and the view is reported last.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"pane 7", "activate 2", "viewActivated 2"}));
  EXPECT_EQ(pane->kindShown(), DocumentKind::EventLog);
  ASSERT_NE(eventView->window(), nullptr);
  EXPECT_EQ(eventView->themed, 1);
  EXPECT_EQ(eventView->key, 2u);
  // A view that is no longer shown has its key set back to 0.
  EXPECT_EQ(logView->key, 0u);
  EXPECT_FALSE(logView->window()->isVisible());
  EXPECT_TRUE(eventView->window()->isVisible());
  // The focus was in the log view, so it moves on to the view that replaces it.
  EXPECT_TRUE(eventView->window()->hasFocus());
  EXPECT_EQ(metricsView->window(), nullptr);
}

TEST_F(TabGroupViewTest, MetricsAndUnknownKinds) {
  host.pane = PaneTabs{{1, 2}, 1};
  // A kind the pane does not know is shown in the log view.
  host.kinds[1] = static_cast<DocumentKind>(9);
  host.kinds[2] = DocumentKind::Metrics;
  pane->show();
  pane->layoutTabs();
  EXPECT_EQ(pane->kindShown(), DocumentKind::Metrics);
  ASSERT_NE(metricsView->window(), nullptr);
  EXPECT_EQ(metricsView->key, 2u);
  EXPECT_EQ(eventView->window(), nullptr);
  host.pane->activeIndex = 0;
  pane->layoutTabs();
  EXPECT_EQ(pane->kindShown(), DocumentKind::Log);
  EXPECT_EQ(logView->key, 1u);
  EXPECT_EQ(metricsView->key, 0u);
  EXPECT_TRUE(logView->window()->isVisible());
  EXPECT_FALSE(metricsView->window()->isVisible());
}

TEST_F(TabGroupViewTest, AnyButtonInsideAViewActivatesThePane) {
  host.pane = PaneTabs{{1}, 0};
  pane->show();
  pane->layoutTabs();
  // The press goes to a child of the view's window, not to the window itself, so the pane has to
  // notice clicks in nested controls.
  auto* editor = logView->window()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    host.calls.clear();
    QTest::mousePress(editor, button, {}, QPoint(2, 2));
    QTest::mouseRelease(editor, button, {}, QPoint(2, 2));
    EXPECT_FALSE(host.calls.empty()) << button;
    // Several calls are accepted for one click, but each must be the activation of this pane.
    for (const std::string& call : host.calls) EXPECT_EQ(call, "pane 7");
  }
}

TEST_F(TabGroupViewTest, FindBarSitsUnderTheStripWhileOpen) {
  host.pane = PaneTabs{{1}, 0};
  pane->show();
  pane->layoutTabs();
  FakeFindBar bar;
  pane->attachFindBar(&bar);
  EXPECT_EQ(bar.widget.parentWidget(), pane.get());
  EXPECT_EQ(bar.widget.geometry(), QRect(0, 32, 600, 34));
  EXPECT_TRUE(bar.widget.isVisible());
  // The 32 px strip and the 34 px bar put the view at 66, with 334 px left.
  EXPECT_EQ(logView->window()->geometry(), QRect(0, 66, 600, 334));
  bar.open = false;
  // Changing the flag does nothing by itself; the pane asks isOpen again when it lays itself out.
  pane->resizeTabStrip();
  EXPECT_FALSE(bar.widget.isVisible());
  EXPECT_EQ(logView->window()->geometry(), QRect(0, 32, 600, 368));
  // Detached while the bar still exists: it is local to this test, and the pane outlives it.
  pane->attachFindBar(nullptr);
  bar.widget.setParent(nullptr);
}

TEST_F(TabGroupViewTest, TabMenuSelectsWithoutTakingTheFocusAndDropIndexFollowsTheStrip) {
  host.pane = PaneTabs{{1, 2}, 0};
  pane->show();
  pane->layoutTabs();
  const QRect second = pane->tabStrip().tabRects()[1];
  pane->tabStrip().OnRButtonUp(second.center());
  // Unlike a left click, a right click does not activate the pane, yet the tab is selected before
  // its menu is shown.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"activate 2", "viewActivated 2", "tabMenu 2"}));
  EXPECT_EQ(pane->dropIndexAt(pane->tabStrip().mapToGlobal(QPoint(0, 5))), 0);
  // A point to the right of both tabs gives 2, the place after the last one. Without tabs the
  // answer is -1.
  EXPECT_EQ(pane->dropIndexAt(pane->tabStrip().mapToGlobal(QPoint(590, 5))), 2);
  host.pane = PaneTabs{};
  pane->layoutTabs();
  EXPECT_EQ(pane->dropIndexAt(QPoint(0, 0)), -1);
}

TEST_F(TabGroupViewTest, BackgroundAndAppearanceRefresh) {
  host.pane = PaneTabs{{1}, 0};
  pane->show();
  pane->layoutTabs();
  ui::currentTheme().apply(true, 96);
  // The view was already themed when it was created, so the refresh is measured as a difference.
  const int before = logView->themed;
  pane->refreshAppearance();
  EXPECT_EQ(logView->themed, before + 1);
  const QImage image = pane->grab(QRect(0, 0, 600, 32)).toImage();
  // x = 590 lies to the right of the single tab, where the bare strip shows.
  EXPECT_EQ(image.pixelColor(590, 10), ui::buildThemeColors(true).tabStrip);
  // The fixture has no TearDown, so the light theme is put back here.
  ui::currentTheme().apply(false, 96);
}

}  // namespace
}  // namespace qv::app
