// The window's chrome as a user meets it in the real main frame: the toolbar's buttons run their
// commands, its search box starts a search of the open files, the Record view's header buttons show
// their symbols, and a switch to the dark theme leaves no part of the window in the light colours.

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/status/StatusComponent.h"
#include "app/topchrome/CTopChrome.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/ToolPanelButton.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr int kInspectorButton = 3;
constexpr int kOpenFolderButton = 1;
constexpr int kLiveButton = 5;
constexpr std::uint16_t kRecordViewCommand = 40332;

class FrameTopChromeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    chrome = frame->findChild<CTopChrome*>();
    ASSERT_NE(chrome, nullptr);
    ASSERT_TRUE(test::waitForQtCondition([this] { return chrome->searchBoxCreated(); }));
  }
  void TearDown() override {
    frame.reset();
    ui::currentTheme().apply(false, 96);
  }

  void openLog(const std::string& name, const std::string& text) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    frame->openFiles(open);
  }

  QPoint centreOf(int index) const {
    return chrome->buttons()[static_cast<std::size_t>(index)].rect.center();
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  CTopChrome* chrome = nullptr;
};

TEST_F(FrameTopChromeTest, ToolbarButtonsRunTheirCommands) {
  ASSERT_TRUE(chrome->isVisible());
  const bool inspector = frame->settings().window.inspector;
  EXPECT_EQ(chrome->buttons()[kInspectorButton].switchedOn, inspector);
  QTest::mouseClick(chrome, Qt::LeftButton, {}, centreOf(kInspectorButton));
  EXPECT_EQ(frame->settings().window.inspector, !inspector);
  EXPECT_EQ(chrome->buttons()[kInspectorButton].switchedOn, !inspector);

  // Pressed on one button and released over another: nothing runs.
  QTest::mousePress(chrome, Qt::LeftButton, {}, centreOf(kInspectorButton));
  QTest::mouseRelease(chrome, Qt::LeftButton, {}, centreOf(kOpenFolderButton));
  EXPECT_EQ(frame->settings().window.inspector, !inspector);

  // Live / Pause stays disabled until a log is open, then follows the tab.
  EXPECT_FALSE(chrome->buttons()[kLiveButton].enabled);
  EXPECT_EQ(chrome->tooltipText(kLiveButton).rfind(u"Live / Pause (no file open)", 0), 0u);
  openLog("live.log", "first line\nsecond line\n");
  ASSERT_TRUE(test::waitForQtCondition([this] { return chrome->buttons()[kLiveButton].enabled; }));
  const bool live = chrome->buttons()[kLiveButton].label == u"LIVE";
  QTest::mouseClick(chrome, Qt::LeftButton, {}, centreOf(kLiveButton));
  EXPECT_EQ(chrome->buttons()[kLiveButton].label, live ? u"PAUSED" : u"LIVE");
}

TEST_F(FrameTopChromeTest, SearchBoxSearchesTheOpenFiles) {
  openLog("alpha.log", "one line\nthe needle is here\nlast line\n");
  QLineEdit* edit = chrome->textCombo()->lineEdit();
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Search all open files..."));
  // An empty text searches nothing and leaves the focus in the box.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(frame->workspace()->searchService().listSessions().empty());

  QTest::keyClicks(edit, QStringLiteral("needle"));
  QTest::keyClick(edit, Qt::Key_Return);
  const auto sessions = frame->workspace()->searchService().listSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].request.query.text, u"needle");
  EXPECT_EQ(sessions[0].request.scope, SearchRequest::Scope::openSources);
  ASSERT_NE(test::toolViewOf<app::CSearchResultsView>(*frame), nullptr);
  EXPECT_EQ(test::toolViewOf<app::CSearchResultsView>(*frame)->shownSession(), sessions[0].id);
  ASSERT_FALSE(frame->settings().search.globalHistory.empty());
  EXPECT_EQ(frame->settings().search.globalHistory.front(), u"needle");
  EXPECT_EQ(chrome->textCombo()->itemText(0), QStringLiteral("needle"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto now = frame->workspace()->searchService().listSessions();
    return !now.empty() && now[0].stored == 1;
  }));

  // The folder scopes need a folder; without one the status line says so and nothing starts.
  chrome->scopeCombo()->setCurrentIndex(1);
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Choose a folder in the Explorer first"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(frame->workspace()->searchService().listSessions().size(), 1u);
  EXPECT_TRUE(frame->components().status_->statusIsProblem());

  // Once the Explorer shows a folder, the box names it the next time it takes the focus.
  std::filesystem::create_directories(folder.path("logs"));
  folder.write("logs/one.log", "x\n");
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  explorer->navigateTo(folder.wide("logs/one.log"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return explorer->currentFolder() == folder.wide("logs"); }));
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Choose a folder in the Explorer first"));
  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(edit, &focusIn);
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Search in logs..."));
}

// A folder search of the box searches the folder the Explorer shows, also when the Explorer is told not
// to remember its folder (explorer.lastFolder then stays empty).
TEST_F(FrameTopChromeTest, AFolderSearchTakesTheExplorersFolderWhenItIsNotRemembered) {
  Settings settings = frame->settings();
  settings.explorer.rememberFolder = false;
  settings.explorer.lastFolder.clear();
  frame->applySettings(settings);
  std::filesystem::create_directories(folder.path("logs"));
  folder.write("logs/one.log", "x needle\n");
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  explorer->navigateTo(folder.wide("logs/one.log"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return explorer->currentFolder() == folder.wide("logs"); }));
  ASSERT_TRUE(frame->settings().explorer.lastFolder.empty());

  QLineEdit* edit = chrome->textCombo()->lineEdit();
  chrome->scopeCombo()->setCurrentIndex(1);
  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(edit, &focusIn);
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Search in logs..."));
  QTest::keyClicks(edit, QStringLiteral("needle"));
  QTest::keyClick(edit, Qt::Key_Return);
  const auto sessions = frame->workspace()->searchService().listSessions();
  ASSERT_EQ(sessions.size(), 1u) << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_EQ(sessions[0].request.folder, folder.wide("logs"));
}

// A right click on the Bottom Panel button offers the tool views; choosing Search Results shows it. In a
// narrow window the buttons that do not fit move into the overflow menu, which runs them the same way.
TEST_F(FrameTopChromeTest, ButtonMenusAndTheOverflowMenuRunTheirCommands) {
  std::vector<QString> items;
  const auto choose = [&items](const QString& wanted) {
    ui::test::whenMenuOpens([&items, wanted](QMenu& menu) {
      items.clear();
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        items.push_back(action->text());
        if (action->text().startsWith(wanted)) chosen = action;
      }
      if (chosen != nullptr) {
        menu.setActiveAction(chosen);
        QTest::keyClick(&menu, Qt::Key_Return);
      } else {
        menu.close();
      }
    });
  };
  choose(QStringLiteral("&Search Results"));
  QTest::mouseClick(chrome, Qt::RightButton, {}, centreOf(4));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), QStringLiteral("&Record"));
  ASSERT_NE(test::toolViewOf<app::CSearchResultsView>(*frame), nullptr);
  ASSERT_NE(test::toolViewOf<app::CSearchResultsView>(*frame)->window(), nullptr);
  EXPECT_TRUE(test::toolViewOf<app::CSearchResultsView>(*frame)->window()->isVisible());

  // Open File has no menu.
  items.clear();
  QTest::mouseClick(chrome, Qt::RightButton, {}, centreOf(0));
  EXPECT_TRUE(items.empty());

  const bool inspector = frame->settings().window.inspector;
  frame->resize(200, frame->height());
  ASSERT_TRUE(test::waitForQtCondition([this] { return chrome->rowLayout().overflowShown; }));
  EXPECT_FALSE(chrome->buttons()[kInspectorButton].visible);
  choose(QStringLiteral("Inspector"));
  QTest::mouseClick(chrome, Qt::LeftButton, {}, chrome->rowLayout().overflowRect.center());
  EXPECT_EQ(frame->settings().window.inspector, !inspector);
}

// Find in All Open Files moves to the toolbar's box; with the toolbar hidden (View > Toolbar) it opens
// Advanced Search instead.
TEST_F(FrameTopChromeTest, FindInAllOpenFilesUsesTheBoxWhileTheToolbarIsShown) {
  frame->dispatchCommand(40028);
  EXPECT_TRUE(chrome->textCombo()->hasFocus() || chrome->textCombo()->lineEdit()->hasFocus());
  frame->dispatchCommand(40330);
  EXPECT_FALSE(frame->settings().window.toolbar);
  EXPECT_FALSE(chrome->isVisible());
  EXPECT_FALSE(chrome->focusSearch(u"x"));
  frame->dispatchCommand(40028);
  ASSERT_NE(test::toolViewOf<app::CAdvancedSearchView>(*frame), nullptr);
  ASSERT_NE(test::toolViewOf<app::CAdvancedSearchView>(*frame)->window(), nullptr);
  EXPECT_TRUE(test::toolViewOf<app::CAdvancedSearchView>(*frame)->window()->isVisible());
  frame->dispatchCommand(40330);
  EXPECT_TRUE(chrome->isVisible());
}

// Each header button of the Record view shows its symbol: some pixels differ from its background.
TEST_F(FrameTopChromeTest, RecordViewHeaderButtonsShowTheirSymbols) {
  openLog("record.log", "2026-12-14 10:00:00 INFO first\n");
  frame->dispatchCommand(kRecordViewCommand);
  const std::set<char16_t> recordGlyphs = {0xE751, 0xE790, 0xE8C8, 0xEDE1, 0xE890};
  std::set<char16_t> seen;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    seen.clear();
    for (const ToolPanelButton* button : frame->findChildren<ToolPanelButton*>())
      if (button->isVisible() && recordGlyphs.count(button->glyph()) != 0) seen.insert(button->glyph());
    return seen == recordGlyphs;
  }));
  for (ToolPanelButton* button : frame->findChildren<ToolPanelButton*>()) {
    if (!button->isVisible() || recordGlyphs.count(button->glyph()) == 0) continue;
    const QImage shot = button->grab().toImage();
    const QRgb background = shot.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += shot.pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(ink, 6) << std::hex << int(button->glyph());
  }
}

// In the dark theme no part of the window keeps a background colour of the light one, and the menu
// bar's drop-downs are painted dark; back in the light theme they are native again.
TEST_F(FrameTopChromeTest, DarkThemeRepaintsTheWholeWindow) {
  openLog("dark.log", "2026-12-14 10:00:00 INFO first\n");
  frame->dispatchCommand(kRecordViewCommand);
  frame->dispatchCommand(cmd::kThemeDark);
  QCoreApplication::processEvents();
  const ui::ThemeColors light = ui::buildThemeColors(false);
  const ui::ThemeColors dark = ui::buildThemeColors(true);
  std::map<QRgb, const char*> lightOnly;
  // The light backgrounds that no colour of the dark theme shares (white and #F0F0F0 are dark text
  // colours too; the toolbar and the menu bar are checked by their own pixels below).
  for (const auto& [colour, name] : {std::pair{light.window, "window"},
                                     {light.tabStrip, "tabStrip"},
                                     {light.header, "header"},
                                     {light.menu, "menu"},
                                     {light.hover, "hover"}})
    lightOnly.emplace(colour.rgb(), name);
  const QImage shot = frame->grab().toImage();
  std::map<std::string, int> found;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (const auto it = lightOnly.find(shot.pixel(x, y)); it != lightOnly.end()) ++found[it->second];
  for (const auto& [name, count] : found) EXPECT_LT(count, 40) << name << " pixels left in the dark theme";

  EXPECT_EQ(chrome->grab().toImage().pixel(2, 4), dark.toolbar.rgb());
  QMenuBar* bar = frame->menuBar();
  const QImage barShot = bar->grab().toImage();
  EXPECT_EQ(barShot.pixel(barShot.width() - 2, barShot.height() / 2), dark.menuBar.rgb());
  QMenu* popup = bar->actions().front()->menu();
  ASSERT_NE(popup, nullptr);
  Q_EMIT popup->aboutToShow();
  EXPECT_EQ(popup->palette().color(QPalette::Window), dark.menu);

  // A dialog over the window is a window of its own: it takes the theme when it opens.
  QDialog dialog(frame.get());
  dialog.show();
  EXPECT_EQ(dialog.palette().color(QPalette::Window), dark.window);
  dialog.hide();
  // And so does a context menu a view opens itself.
  QMenu context(frame.get());
  context.addAction(QStringLiteral("Copy"));
  context.popup(frame->mapToGlobal(QPoint(40, 40)));
  EXPECT_EQ(context.palette().color(QPalette::Window), dark.menu);
  context.close();

  frame->dispatchCommand(cmd::kThemeLight);
  Q_EMIT popup->aboutToShow();
  EXPECT_NE(popup->palette().color(QPalette::Window), dark.menu);
  EXPECT_EQ(chrome->grab().toImage().pixel(2, 4), light.toolbar.rgb());
}

// A window that follows the desktop takes its new colour scheme when the desktop switches; one whose
// theme was chosen keeps it.
TEST_F(FrameTopChromeTest, ADesktopSwitchReachesTheThemeOnlyWhileItFollowsTheDesktop) {
  const QPalette desktopBefore = QGuiApplication::palette();
  struct DesktopAgain {
    const QPalette& palette;
    ~DesktopAgain() { QGuiApplication::setPalette(palette); }
  } desktopAgain{desktopBefore};
  frame->dispatchCommand(cmd::kThemeFollowDesktop);
  ASSERT_FALSE(ui::currentTheme().dark);
  QPalette dark = desktopBefore;
  dark.setColor(QPalette::Window, Qt::black);
  dark.setColor(QPalette::WindowText, Qt::white);
  QGuiApplication::setPalette(dark);
  QEvent switched(QEvent::ThemeChange);
  QCoreApplication::sendEvent(frame.get(), &switched);
  EXPECT_TRUE(ui::currentTheme().dark);

  frame->dispatchCommand(cmd::kThemeLight);
  ASSERT_FALSE(ui::currentTheme().dark);
  QCoreApplication::sendEvent(frame.get(), &switched);
  EXPECT_FALSE(ui::currentTheme().dark);
}

}  // namespace
}  // namespace qv::app
