// The whole menu bar as a user meets it, in a real main window: for each of several window states every
// popup is opened through the bar (a click on its title, submenus by the keyboard), every item's grayed
// state is compared with the rule of its command, and every enabled item is chosen: none may answer that
// it is not available. Dialogs a command brings up are closed as they appear.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ActiveChart.h"
#include "app/frame/support/ShownFrame.h"
#include "app/jobsview/CJobsView.h"
#include "app/jobsview/JobsComponent.h"
#include "app/menus/MainMenu.h"
#include "app/settings/SettingsPages.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/topchrome/CTopChrome.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/help/ProductWebAddress.h"
#include "core/settings/SettingsKeyTable.h"
#include "core/text/utf/Utf.h"
#include "eventlog/session/EventLogSession.h"
#include "os/integration/ShellOpen.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/window/MainWindowRole.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"
#include "ui/MenuDriver.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using namespace std::chrono_literals;

// Commands of features this window does not have yet: their items stay grayed in every state.
const std::set<std::uint32_t> kNotBuilt = {};

// Items chosen nowhere in the walk, because they take away the window the walk drives or start another
// Varnek process: their grayed state is still checked.
const std::set<std::uint32_t> kNotChosen = {
    cmd::kExit,        // ends the window
    cmd::kHideToTray,  // hides it
    40695,             // Open a Copy in New Window: starts a linked window process
    40748,             // Move Tab to New Window: the same
};

// What the window shows when its menus open.
struct WindowFacts {
  bool view = false;
  bool document = false;  // a file document in front
  bool eventLog = false;
  bool metrics = false;
  bool selection = false;
};

bool inList(std::uint32_t id, std::initializer_list<std::uint32_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The enabled state each command's rule gives in a main window that is not in safe mode, with one pane
// of at most one tab, no alerts fired and no custom format chosen; none for items whose state depends
// on what their own popup's builder found (formats, recent entries, linked windows).
std::optional<bool> expectedEnabled(std::uint32_t id, const WindowFacts& f) {
  if (kNotBuilt.count(id) != 0) return false;
  if (kRecentFilesBand.contains(id) || kRecentFoldersBand.contains(id) || kLinkedWindowBand.contains(id))
    return std::nullopt;
  if (kBuiltInFormatRefreshBand.contains(id) || kCustomFormatBand.contains(id) ||
      kFavouriteFormatBand.contains(id))
    return std::nullopt;
  if (id >= kEncodingBand.first && id <= kEncodingAcceptedLast) return f.document;
  const bool documentOrEvents = f.document || f.eventLog;
  if (inList(id, {cmd::kClose, cmd::kNextTab, cmd::kPreviousTab})) return f.view;
  if (id == cmd::kCloseAll) return f.document || f.eventLog;
  if (id == cmd::kHideToTray) return TrayNotifier::available();
  if (id == cmd::kCopy) return f.eventLog || f.selection;
  if (inList(id, {40021, 40334, 40335, 40339})) return f.selection;
  if (inList(id, {40023, 40030, 40042, 40056, 40057, 40058, 40130, 40306, 40307, 40310, 40311, 40312, 40333,
                  40336, 40337, 40338, 40340, 40341, 40342, 40345, 40644, 40645, 40692, 40693, 40872}))
    return f.document;
  if (inList(id, {40005, 40024, 40025, 40026, 40027, 40043, 40062, 40120, 40121, 40652, 40690, 40691}))
    return documentOrEvents;
  if (id == cmd::kGoLive || id == cmd::kPause) return documentOrEvents || f.metrics;
  if (id == 40122 || (id >= 40744 && id <= 40747)) return false;  // one pane, one tab
  if (id == cmd::kMarkAlertsRead) return false;                   // nothing unread
  if (inList(id, {40317, 40318, 40400, 40754})) return f.document;
  if (inList(id, {cmd::kNoCustomFormats, cmd::kNoFavouriteFormats})) return false;
  if (id == cmd::kEditCustomFormat) return false;  // no custom format chosen
  if (inList(id, {40640, 40641, 40642, 40643})) return f.document;
  if (id == 40695) return documentOrEvents;
  if (id == 40748) return f.view;
  if (id == cmd::kAddFavouriteFormat) return f.document;
  return true;
}

// One item of the bar: the popup titles opened on the way to it and the item.
struct WalkItem {
  std::vector<QString> path;
  QString text;
  std::uint32_t id = 0;
  bool enabled = false;
  bool checked = false;
};

std::string pathText(const WalkItem& item) {
  QString text;
  for (const QString& title : item.path) text += title + QStringLiteral(" > ");
  return (text + item.text).toStdString();
}

void closePopups() {
  for (int i = 0; i < 16 && QApplication::activePopupWidget() != nullptr; ++i)
    QApplication::activePopupWidget()->close();
}

QAction* childNamed(const QList<QAction*>& actions, const QString& text) {
  for (QAction* action : actions)
    if (!action->isSeparator() && action->text() == text) return action;
  return nullptr;
}

// The letter a menu item's text marks with "&" (a doubled "&" is a plain one), in lower case; none
// without one.
std::optional<QChar> accessKeyOf(const QString& text) {
  const QString label = text.section(QLatin1Char('\t'), 0, 0);
  for (qsizetype i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != QLatin1Char('&')) continue;
    if (label[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return label[i + 1].toLower();
  }
  return std::nullopt;
}

// "menu: 'a' is A and B" for every letter two visible items of this menu share.
QStringList accessKeyClashes(const QMenu& menu, const QString& where) {
  std::map<QChar, QStringList> byKey;
  for (const QAction* action : menu.actions())
    if (!action->isSeparator() && action->isVisible())
      if (const std::optional<QChar> key = accessKeyOf(action->text())) byKey[*key] << action->text();
  QStringList clashes;
  for (const auto& [key, texts] : byKey)
    if (texts.size() > 1)
      clashes << QStringLiteral("%1: '%2' is %3").arg(where, QString(key), texts.join(" and "));
  return clashes;
}

// The same for a context menu and every submenu below it, each filled as it is when it opens.
QStringList accessKeyClashesBelow(QMenu& menu, const QString& where) {
  QStringList clashes = accessKeyClashes(menu, where);
  for (QAction* action : menu.actions())
    if (QMenu* sub = action->menu()) {
      Q_EMIT sub->aboutToShow();
      clashes << accessKeyClashesBelow(*sub, where + QStringLiteral(" > ") + action->text());
    }
  return clashes;
}

// Words for what this system does not have. A text about a saved event log may name the Windows
// channels and providers the file holds: it describes the file.
const QString kForeignWords[] = {
    QStringLiteral("This PC"),        QStringLiteral("this PC"),
    QStringLiteral("THIS PC"),        QStringLiteral("Local Disk"),
    QStringLiteral("command prompt"), QStringLiteral("sharing violation"),
    QStringLiteral("std::wregex"),    QStringLiteral("Jump List"),
    QStringLiteral(".exe"),           QStringLiteral("Applications and Services Logs"),
    QStringLiteral("Security log"),   QStringLiteral("Microsoft-Windows-"),
};
const QString kSavedLogWords[] = {QStringLiteral(".evtx"), QStringLiteral("saved event log")};

// The foreign word the text uses, empty when none.
QString foreignWordIn(const QString& text) {
  for (const QString& allowed : kSavedLogWords)
    if (text.contains(allowed, Qt::CaseInsensitive)) return {};
  for (const QString& word : kForeignWords)
    if (text.contains(word)) return word;
  return {};
}

// Every text a dialog shows: its title, labels, buttons, fields, lists of choices and tooltips.
QStringList shownTexts(const QWidget& dialog) {
  QStringList texts{dialog.windowTitle(), dialog.toolTip()};
  for (const QWidget* child : dialog.findChildren<QWidget*>()) {
    texts << child->toolTip();
    if (const auto* label = qobject_cast<const QLabel*>(child)) texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(child)) texts << button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(child))
      texts << edit->text() << edit->placeholderText();
    if (const auto* combo = qobject_cast<const QComboBox*>(child))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  }
  texts.removeAll(QString());
  return texts;
}

// What keeps a user from reading or answering the dialog: a part of it off its screen's work area, or a
// label, button or column header cut although it would fit. A list's rows are checked where its dialog's
// own tests fill it: as the walk meets it, it may still be loading.
QStringList placementFaults(const QWidget& dialog) {
  QStringList faults;
  const QScreen* screen = dialog.screen();
  const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
  const QRect frame = dialog.frameGeometry();
  if (!work.contains(frame))
    faults << QStringLiteral("%1 at %2,%3 %4x%5 is not within the screen's %6x%7")
                  .arg(dialog.windowTitle())
                  .arg(frame.x())
                  .arg(frame.y())
                  .arg(frame.width())
                  .arg(frame.height())
                  .arg(work.width())
                  .arg(work.height());
  for (const std::string& cut : test::cutLabelsAndButtons(dialog))
    faults << QStringLiteral("%1: %2 is cut").arg(dialog.windowTitle(), QString::fromStdString(cut));
  for (const std::string& cut : test::cutColumnHeaders(dialog))
    faults << QStringLiteral("%1: %2 is cut").arg(dialog.windowTitle(), QString::fromStdString(cut));
  return faults;
}

// Closes every dialog and stray popup a chosen command brings up, keeping what they said.
class DialogCloser {
 public:
  DialogCloser() {
    timer_.setInterval(15);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  const std::vector<QString>& texts() const { return texts_; }
  const QStringList& faults() const { return faults_; }
  // Only while a command runs: the walk's own popups stay open otherwise.
  void setActive(bool active) {
    active_ = active;
    if (active) {
      texts_.clear();
      faults_.clear();
    }
  }

 private:
  void poll() {
    if (!active_) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    QString said = modal->windowTitle();
    for (const QLabel* label : modal->findChildren<QLabel*>()) said += QStringLiteral("\n") + label->text();
    texts_.push_back(said);
    faults_ << placementFaults(*modal);
    for (const QString& text : shownTexts(*modal))
      if (const QString word = foreignWordIn(text); !word.isEmpty())
        faults_ << QStringLiteral("%1 says \"%2\": %3").arg(modal->windowTitle(), word, text);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
  QTimer timer_;
  std::vector<QString> texts_;
  QStringList faults_;
  bool active_ = false;
};

class FrameMenuWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    replacedOpener = setShellOpener([this](std::u16string_view target) {
      opened.emplace_back(target);
      return Checked<void>();
    });
    // Help's web pages go to the opener above.
    setProductWebAddresses(u"https://help.example/", u"https://home.example/");
    // A main window, as a user starts it: with its single-instance server.
    coordinator = test::useMainWindowRole(start, folder, u"VarnekMenuWalkTest");
    start.global.internalSyntheticEvents = true;  // the walk's event tab reads a generated channel
    if (const char* size = std::getenv("VARNEK_WALK_SCREEN")) {
      // Run by ScreensOfTwoSizes: the screen is the one asked for, and the window fills it.
      const QRect screen = QGuiApplication::primaryScreen()->geometry();
      ASSERT_EQ(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString(), size);
      frame = test::makeShownFrame(start, folder, QGuiApplication::primaryScreen()->availableGeometry());
    } else {
      frame = test::makeShownFrame(start, folder);
    }
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    closePopups();
    frame.reset();
    coordinator.reset();
    setProductWebAddresses(u"", u"");
    setShellOpener(std::move(replacedOpener));
    ui::currentTheme().apply(false, 96);
  }

  void openLog() {
    test::openFileInFrame(*frame, folder.write("walk.log", "first line\nsecond line\nthird line\n"));
    ASSERT_NE(frame->activeDocument(), nullptr);
  }
  void openEventLog() {
    IpcCommand open;
    open.kind = IpcKind::OpenEventLog;
    EventLogSource source;
    source.channel = u"Varnek-Synthetic/history=20/rate=0/render-us=0/message-us=0";
    open.eventSource = eventLogSourceUri(source);
    frame->openEventLog(open);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const ViewState* view = frame->workspace()->activeView();
      const EventLogSession* session =
          view != nullptr ? frame->workspace()->findEntry(view->documentId) : nullptr;
      return session != nullptr && session->rows()->count() == 20;
    }));
  }
  void openMetrics() {
    frame->dispatchCommand(40650);  // Open Metrics: Host Basics
    ASSERT_TRUE(test::waitForQtCondition([&] { return test::activeChartOf(*frame) != nullptr; }, 10s));
  }
  // Shift+End in the focused log view, as typed.
  void selectToLineEnd() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    ASSERT_TRUE(pane != nullptr && pane->tailView() != nullptr);
    pane->tailView()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::focusWidget() == pane->tailView(); }));
    // From the start of the caret's line: a live tab's caret stands at the end of its last line.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Home);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_End, Qt::ShiftModifier);
    const ViewState* view = frame->workspace()->activeView();
    ASSERT_TRUE(view != nullptr && view->caret != view->anchor);
  }
  // Types the text into the toolbar's search box and presses Enter there.
  void searchFromTheToolbar(const QString& text) {
    CTopChrome* chrome = frame->findChild<CTopChrome*>();
    ASSERT_TRUE(test::waitForQtCondition([&] { return chrome->searchBoxCreated(); }));
    chrome->textCombo()->setFocus(Qt::ShortcutFocusReason);
    ASSERT_TRUE(test::waitForQtCondition([&] { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }

  QMenu* openTitle(const QString& title) {
    closePopups();
    QMenuBar* bar = frame->menuBar();
    QAction* top = childNamed(bar->actions(), title);
    if (top == nullptr || top->menu() == nullptr) return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    return test::waitForQtCondition([&] { return menu->isVisible(); }, 5s) ? menu : nullptr;
  }
  // The submenu of an open popup, opened by the keyboard.
  static QMenu* openSubmenu(QMenu& parent, QAction& item) {
    parent.setActiveAction(&item);
    QTest::keyClick(&parent, Qt::Key_Right);
    QMenu* menu = item.menu();
    return test::waitForQtCondition([&] { return menu->isVisible(); }, 5s) ? menu : nullptr;
  }
  QMenu* openPath(const std::vector<QString>& path) {
    QMenu* menu = openTitle(path.front());
    for (std::size_t i = 1; menu != nullptr && i < path.size(); ++i) {
      QAction* item = childNamed(menu->actions(), path[i]);
      menu = item != nullptr && item->menu() != nullptr ? openSubmenu(*menu, *item) : nullptr;
    }
    return menu;
  }

  void visit(QMenu& menu, std::vector<QString>& path, std::vector<WalkItem>& items) {
    QString where;
    for (const QString& title : path) where += (where.isEmpty() ? QString() : QStringLiteral(" > ")) + title;
    keyClashes << accessKeyClashes(menu, where);
    for (QAction* action : menu.actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      if (action->menu() != nullptr) {
        if (!action->isEnabled()) continue;
        QMenu* sub = openSubmenu(menu, *action);
        EXPECT_NE(sub, nullptr) << action->text().toStdString();
        if (sub == nullptr) continue;
        path.push_back(action->text());
        visit(*sub, path, items);
        path.pop_back();
        QTest::keyClick(sub, Qt::Key_Escape);
        continue;
      }
      for (const QString& text : {action->text(), action->toolTip(), action->statusTip()})
        EXPECT_EQ(foreignWordIn(text), QString()) << text.toStdString();
      items.push_back({path, action->text(), commandIdOf(action), action->isEnabled(), action->isChecked()});
    }
  }
  std::vector<WalkItem> walkBar() {
    std::vector<WalkItem> items;
    for (QAction* top : frame->menuBar()->actions()) {
      QMenu* menu = openTitle(top->text());
      EXPECT_NE(menu, nullptr) << top->text().toStdString();
      if (menu == nullptr) continue;
      std::vector<QString> path{top->text()};
      visit(*menu, path, items);
      closePopups();
    }
    return items;
  }

  // Runs what the command queued, while the closer closes what it opens: a call posted now runs after
  // that work, and once it ran no dialog is left open.
  void runQueuedWork() {
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [reached] { *reached = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(
        test::waitForQtCondition([&] { return *reached && QApplication::activeModalWidget() == nullptr; }));
  }

  // Chooses the item as a user does: its popups opened through the bar, the item made current and
  // Enter pressed. False when the item could not be reached or was grayed by then.
  bool choose(const WalkItem& item) {
    QMenu* menu = openPath(item.path);
    QAction* action = menu != nullptr ? childNamed(menu->actions(), item.text) : nullptr;
    if (action == nullptr || !action->isEnabled()) {
      closePopups();
      return false;
    }
    menu->setActiveAction(action);
    closer.setActive(true);
    QTest::keyClick(menu, Qt::Key_Return);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // A dialog opened later than the command returned (a queued one) is closed too.
    runQueuedWork();
    closer.setActive(false);
    return true;
  }

  // The walk in one state: each item's state against its rule, then each enabled item chosen.
  // `restore` brings the state back after a command changed it.
  void walkIn(const WindowFacts& facts, const std::function<void()>& restore) {
    const std::vector<WalkItem> items = walkBar();
    ASSERT_GT(items.size(), 100u);
    for (const WalkItem& item : items) {
      if (item.text == QStringLiteral("(empty)") || item.text == QStringLiteral("(none)")) {
        EXPECT_FALSE(item.enabled) << pathText(item);
        continue;
      }
      if (const std::optional<bool> expected = expectedEnabled(item.id, facts)) {
        EXPECT_EQ(item.enabled, *expected) << pathText(item) << " (" << item.id << ")";
      }
    }
    const auto signature = [this] {
      const ViewState* view = frame->workspace()->activeView();
      return std::pair(view != nullptr ? view->viewId : 0u, frame->workspace()->layout().paneIds().size());
    };
    // The state to come back to; a restore makes a new view, whose state it is from then on.
    auto wanted = signature();
    std::set<const QWidget*> windows;
    for (const QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) windows.insert(window);
    for (const WalkItem& item : items) {
      if (!item.enabled || kNotChosen.count(item.id) != 0) continue;
      frame->setStatus(u"");
      const bool chosen = choose(item);
      EXPECT_TRUE(chosen) << pathText(item);
      EXPECT_EQ(ui::toQString(frame->components().status_->statusText())
                    .contains(QStringLiteral("not available"), Qt::CaseInsensitive),
                false)
          << pathText(item) << ": " << utf16ToUtf8(frame->components().status_->statusText());
      for (const QString& said : closer.texts())
        EXPECT_FALSE(said.contains(QStringLiteral("not available"), Qt::CaseInsensitive))
            << pathText(item) << ": " << said.toStdString();
      for (const QString& fault : closer.faults())
        ADD_FAILURE() << pathText(item) << ": " << fault.toStdString();
      // Windows a command opened beside the frame are closed again.
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != frame.get() && windows.count(window) == 0) window->close();
      if (!frame->isVisible() || !frame->isActiveWindow()) {
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get())) << pathText(item);
      }
      if (signature() != wanted) {
        frame->dispatchCommand(cmd::kCloseAll);
        while (frame->workspace()->layout().paneIds().size() > 1) frame->dispatchCommand(40122);
        restore();
        if (HasFatalFailure()) return;
        wanted = signature();
      }
    }
  }

  // What the view in front of the panel says of the action now.
  static std::optional<HeaderAction> currentAction(const CToolPanel& panel, std::int32_t id) {
    if (const IToolView* view = panel.currentView())
      for (const HeaderAction& action : view->headerActions())
        if (action.id == id) return action;
    return std::nullopt;
  }
  // After a header action ran: it answered nothing of "not available", and the window is brought back
  // to the walk's state, with the panel shown on this tool view.
  void afterHeaderAction(const std::u16string& key, const std::u16string& what,
                         std::pair<std::uint32_t, std::size_t>& wanted,
                         const std::set<const QWidget*>& windows, const std::function<void()>& restore) {
    EXPECT_FALSE(ui::toQString(frame->components().status_->statusText())
                     .contains(QStringLiteral("not available"), Qt::CaseInsensitive))
        << utf16ToUtf8(key) << ": " << utf16ToUtf8(what) << ": "
        << utf16ToUtf8(frame->components().status_->statusText());
    for (const QString& said : closer.texts())
      EXPECT_FALSE(said.contains(QStringLiteral("not available"), Qt::CaseInsensitive))
          << utf16ToUtf8(key) << ": " << utf16ToUtf8(what) << ": " << said.toStdString();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window != frame.get() && windows.count(window) == 0) window->close();
    if (!frame->isVisible() || !frame->isActiveWindow()) {
      frame->show();
      frame->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get())) << utf16ToUtf8(key) << ": " << utf16ToUtf8(what);
    }
    if (windowSignature() != wanted) {
      frame->dispatchCommand(cmd::kCloseAll);
      while (frame->workspace()->layout().paneIds().size() > 1) frame->dispatchCommand(40122);
      restore();
      if (HasFatalFailure()) return;
      wanted = windowSignature();
    }
    if (!frame->settings().bottomPanel.visible) frame->dispatchCommand(cmd::kBottomPanel);
    frame->components().bottomPanel_->toolPanel()->selectView(key);
  }
  std::pair<std::uint32_t, std::size_t> windowSignature() const {
    const ViewState* view = frame->workspace()->activeView();
    return {view != nullptr ? view->viewId : 0u, frame->workspace()->layout().paneIds().size()};
  }

  // Every tool view's header in the window's present state: its buttons clicked, its menu opened with
  // its button and each item chosen. `restore` brings the state back after an action changed it.
  void walkPanelHeaders(const std::function<void()>& restore) {
    if (!frame->settings().bottomPanel.visible) frame->dispatchCommand(cmd::kBottomPanel);
    CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->viewCount(), 5u);
    auto wanted = windowSignature();
    std::set<const QWidget*> windows;
    for (const QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) windows.insert(window);
    std::size_t ran = 0;
    std::size_t menus = 0;
    for (std::size_t index = 0; index < panel->viewCount(); ++index) {
      const std::u16string key(panel->viewAt(index)->toolKey());
      panel->selectView(key);
      ASSERT_EQ(panel->currentKey(), key);
      for (std::size_t slot = 0; slot < panel->visibleActions().size(); ++slot) {
        const HeaderAction shown = panel->actions()[static_cast<std::size_t>(panel->visibleActions()[slot])];
        QWidget* button = panel->button(CToolPanel::kCmdFirstAction + static_cast<int>(slot));
        ASSERT_NE(button, nullptr) << utf16ToUtf8(key);
        const std::optional<HeaderAction> now = currentAction(*panel, shown.id);
        ASSERT_TRUE(now.has_value()) << utf16ToUtf8(key) << ": " << utf16ToUtf8(shown.tooltip);
        EXPECT_EQ(button->isEnabled(), now->enabled) << utf16ToUtf8(key) << ": " << utf16ToUtf8(now->tooltip);
        if (!button->isEnabled() || !button->isVisible()) continue;
        frame->setStatus(u"");
        ++ran;
        closer.setActive(true);
        QTest::mouseClick(button, Qt::LeftButton);
        runQueuedWork();
        closer.setActive(false);
        afterHeaderAction(key, now->tooltip, wanted, windows, restore);
        if (HasFatalFailure()) return;
      }
      // The header's menu, opened by its button, once for each of its items.
      for (std::size_t item = 0;; ++item) {
        QWidget* more = panel->button(CToolPanel::kCmdMoreActions);
        if (more == nullptr || !more->isVisible() || item >= panel->overflowActions().size()) break;
        std::u16string what;
        bool menuOpened = false;
        bool chosen = false;
        ui::test::whenMenuOpens([&](QMenu& menu) {
          menuOpened = true;
          ++menus;
          std::vector<QAction*> items;
          for (QAction* action : menu.actions())
            if (!action->isSeparator()) items.push_back(action);
          EXPECT_EQ(items.size(), panel->overflowActions().size()) << utf16ToUtf8(key);
          for (std::size_t i = 0; i < items.size() && i < panel->overflowActions().size(); ++i) {
            const HeaderAction& listed =
                panel->actions()[static_cast<std::size_t>(panel->overflowActions()[i])];
            const std::optional<HeaderAction> now = currentAction(*panel, listed.id);
            EXPECT_TRUE(now.has_value() && items[i]->isEnabled() == now->enabled)
                << utf16ToUtf8(key) << ": " << items[i]->text().toStdString();
          }
          if (item < items.size() && items[item]->isEnabled()) {
            what = ui::fromQString(items[item]->text());
            chosen = true;
            menu.setActiveAction(items[item]);
            closer.setActive(true);
            QTest::keyClick(&menu, Qt::Key_Return);
          } else {
            menu.close();
          }
        });
        frame->setStatus(u"");
        QTest::mouseClick(more, Qt::LeftButton);
        EXPECT_TRUE(menuOpened) << utf16ToUtf8(key);
        if (!menuOpened) closePopups();
        runQueuedWork();
        closer.setActive(false);
        if (!chosen) continue;
        ++ran;
        afterHeaderAction(key, what, wanted, windows, restore);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_GT(ran, 5u);
    EXPECT_GT(menus, 0u) << "the METRICS panel's header has a menu";
  }

  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  ShellOpener replacedOpener;
  std::vector<std::u16string> opened;
  DialogCloser closer;
  // What the walks found of two items of one menu sharing an access key.
  QStringList keyClashes;

  // The clashes of the context menu the call opens, with its submenus.
  QStringList contextMenuClashes(const QString& where, const std::function<void()>& open) {
    auto found = std::make_shared<QStringList>();
    auto seen = std::make_shared<bool>(false);
    ui::test::whenMenuOpens([found, seen, where](QMenu& menu) {
      *found = accessKeyClashesBelow(menu, where);
      *seen = true;
      menu.close();
    });
    open();
    EXPECT_TRUE(test::waitForQtCondition([&] { return *seen; })) << where.toStdString();
    closePopups();
    return *found;
  }
};

TEST_F(FrameMenuWalkTest, WithoutATab) {
  walkIn({}, [] {});
}

TEST_F(FrameMenuWalkTest, WithALogInFront) {
  openLog();
  walkIn({true, true}, [this] { openLog(); });
}

TEST_F(FrameMenuWalkTest, WithASelection) {
  openLog();
  selectToLineEnd();
  WindowFacts facts{true, true};
  facts.selection = true;
  walkIn(facts, [this] {
    openLog();
    selectToLineEnd();
  });
}

TEST_F(FrameMenuWalkTest, WithAnEventLogInFront) {
  openEventLog();
  WindowFacts facts{true};
  facts.eventLog = true;
  walkIn(facts, [this] { openEventLog(); });
}

TEST_F(FrameMenuWalkTest, WithAMetricsTabInFront) {
  openMetrics();
  WindowFacts facts{true};
  facts.metrics = true;
  walkIn(facts, [this] { openMetrics(); });
}

// A keyboard user presses a letter once: no two items of one menu may mark the same one, in the menu
// bar (every popup and submenu, opened through the bar) nor in the context menus of a log, a tab, an
// event log and a metrics chart.
TEST_F(FrameMenuWalkTest, NoTwoItemsOfAMenuShareAnAccessKey) {
  const auto walkKeys = [this] {
    for (QAction* top : frame->menuBar()->actions()) {
      QMenu* menu = openTitle(top->text());
      ASSERT_NE(menu, nullptr) << top->text().toStdString();
      std::vector<QString> path{top->text()};
      std::vector<WalkItem> items;
      visit(*menu, path, items);
      closePopups();
    }
  };
  const auto logView = [this] {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane != nullptr ? pane->tailView() : nullptr;
  };
  openLog();
  walkKeys();
  const std::uint32_t logViewId = frame->workspace()->activeView()->viewId;
  const QPoint inside = frame->mapToGlobal(frame->rect().center());
  keyClashes << contextMenuClashes("log view", [&] { frame->showViewMenu(logViewId, inside); });
  keyClashes << contextMenuClashes("tab", [&] { frame->showTabMenu(logViewId, inside); });
  ASSERT_NE(logView(), nullptr);
  // The log view's menu with a selection within one line, and with one over several lines. The keys go
  // to the view itself: after the menus the offscreen window may hold no focus widget.
  QTest::keyClick(logView(), Qt::Key_Home);
  QTest::keyClick(logView(), Qt::Key_End, Qt::ShiftModifier);
  ASSERT_TRUE(frame->workspace()->activeView()->caret != frame->workspace()->activeView()->anchor);
  keyClashes << contextMenuClashes("log view, selection", [&] { frame->showViewMenu(logViewId, inside); });
  QTest::keyClick(logView(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(logView(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(logView(), Qt::Key_Down, Qt::ShiftModifier);
  keyClashes << contextMenuClashes("log view, lines", [&] { frame->showViewMenu(logViewId, inside); });

  openEventLog();
  const std::uint32_t eventViewId = frame->workspace()->activeView()->viewId;
  keyClashes << contextMenuClashes("event log", [&] { frame->showViewMenu(eventViewId, inside); });
  openMetrics();
  walkKeys();
  const std::uint32_t metricsViewId = frame->workspace()->activeView()->viewId;
  keyClashes << contextMenuClashes("metrics", [&] { frame->showViewMenu(metricsViewId, inside); });
  EXPECT_TRUE(keyClashes.isEmpty()) << keyClashes.join("\n").toStdString();
}

TEST_F(FrameMenuWalkTest, WhileASearchRuns) {
  openLog();
  searchFromTheToolbar(QStringLiteral("second"));
  ASSERT_FALSE(frame->workspace()->searchService().listSessions().empty());
  walkIn({true, true}, [this] { openLog(); });
}

// The settings' own words, in the Settings dialog's pages and in the list of settings keys.
TEST(FrameMenuWalkTexts, SettingsSpeakOfWhatThisSystemHas) {
  for (const SettingsPage& page : settingsPages())
    for (const SettingsItem& item : page.items)
      for (const std::u16string_view text : {item.label, item.note, item.words})
        EXPECT_EQ(foreignWordIn(ui::toQString(text)), QString()) << utf16ToUtf8(text);
  for (const SettingEntry& entry : publicSettingEntries())
    EXPECT_EQ(foreignWordIn(ui::toQString(entry.description)), QString()) << utf16ToUtf8(entry.description);
  // The allowed words let a text about a saved log's own content through, and only such a text.
  EXPECT_EQ(foreignWordIn(QStringLiteral("Channels of the saved .evtx file: Microsoft-Windows-Kernel")),
            QString());
  EXPECT_EQ(foreignWordIn(QStringLiteral("Channel (\"Microsoft-Windows-PowerShell/Operational\")")),
            QStringLiteral("Microsoft-Windows-"));
}

// The window's own tooltips and descriptions with a log in front: every widget's and action's tooltip,
// the toolbar's buttons and every tool view's name, description and header buttons.
TEST_F(FrameMenuWalkTest, TooltipsSpeakOfWhatThisSystemHas) {
  openLog();
  if (!frame->settings().bottomPanel.visible) frame->dispatchCommand(cmd::kBottomPanel);
  QStringList texts;
  for (const QWidget* widget : frame->findChildren<QWidget*>()) texts << widget->toolTip();
  for (const QAction* action : frame->findChildren<QAction*>())
    texts << action->text() << action->toolTip() << action->statusTip();
  for (int button = 0; button <= 8; ++button)
    texts << ui::toQString(frame->findChild<CTopChrome*>()->tooltipText(button));
  const CToolPanel* panel = frame->components().bottomPanel_->toolPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_GT(panel->viewCount(), 5u);
  for (std::size_t index = 0; index < panel->viewCount(); ++index) {
    const IToolView& view = *panel->viewAt(index);
    texts << ui::toQString(view.title()) << ui::toQString(view.description());
    for (const HeaderAction& action : view.headerActions()) texts << ui::toQString(action.tooltip);
  }
  texts.removeAll(QString());
  ASSERT_GT(texts.size(), 50);
  for (const QString& text : texts) {
    EXPECT_EQ(foreignWordIn(text), QString()) << text.toStdString();
  }
}

// The text an empty pane paints tells how to open a file with what this system has.
TEST_F(FrameMenuWalkTest, TheEmptyPaneSpeaksOfWhatThisSystemHas) {
  const QList<CTailView*> views = frame->findChildren<CTailView*>();
  ASSERT_FALSE(views.isEmpty());
  for (const CTailView* view : views) {
    const QString text = ui::toQString(view->idleText());
    EXPECT_TRUE(text.startsWith(QStringLiteral("No file open in this pane."))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("varnek <file> from a terminal."))) << text.toStdString();
    EXPECT_EQ(foreignWordIn(text), QString()) << text.toStdString();
  }
}

// The walks again on a small laptop screen and on a common desktop one, each in a process of its own
// (the screen is fixed when the application starts): every dialog opens wholly on the screen with its
// texts whole.
class FrameMenuWalkScreens : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FrameMenuWalkScreens, EveryDialogLiesOnTheScreenWithItsTextsWhole) {
  const auto [width, height] = GetParam();
  test::TempFolder folder;
  const char* helper = std::getenv("VARNEK_TEST_HELPER");
  std::string program = helper != nullptr ? helper : "/proc/self/exe";
  // The walks that bring up different dialogs; a selection or a running search brings up the same.
  std::string filter =
      "--gtest_filter=FrameMenuWalkTest.WithoutATab:FrameMenuWalkTest.WithALogInFront:"
      "FrameMenuWalkTest.WithAnEventLogInFront:FrameMenuWalkTest.WithAMetricsTabInFront";
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string config =
      folder.write("screen.json", R"({"screens": [{"name": "walk", "x": 0, "y": 0, "width": )" +
                                      std::to_string(width) + R"(, "height": )" + std::to_string(height) +
                                      R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen:configfile=" + config,
                               "VARNEK_WALK_SCREEN=" + size};
  // A sharded run's shard variables would filter the child's tests away.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with("GTEST_") && !entry.starts_with("QT_QPA_PLATFORM=")) env.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the walk on a " << size << " screen failed";
}

INSTANTIATE_TEST_SUITE_P(LaptopAndDesktop, FrameMenuWalkScreens,
                         ::testing::Values(std::pair(1024, 700), std::pair(1920, 1080)));

// Hide to Notification Area is offered where the desktop has a notification area; a request from
// outside (varnek app tray) where there is none minimizes the window and says why.
TEST_F(FrameMenuWalkTest, HideToNotificationAreaFollowsTheDesktop) {
  QMenu* file = openTitle(QStringLiteral("&File"));
  ASSERT_NE(file, nullptr);
  QAction* hide = nullptr;
  for (QAction* action : file->actions())
    if (commandIdOf(action) == cmd::kHideToTray) hide = action;
  ASSERT_NE(hide, nullptr);
  const bool trayAvailable = TrayNotifier::available();
  EXPECT_EQ(hide->isEnabled(), trayAvailable);
  closePopups();

  // The tool view in front stops its work while the window is away and takes it up again on return.
  frame->components().bottomPanel_->showToolView(u"jobs", false);
  ASSERT_NE(frame->components().jobs_->jobsView(), nullptr);
  ASSERT_TRUE(frame->components().jobs_->jobsView()->active());
  IpcCommand toTray;
  toTray.kind = IpcKind::SendToTray;
  toTray.answer = std::make_shared<IpcAnswer>();
  frame->handleIpcCommand(toTray);
  std::string answer;
  ASSERT_TRUE(toTray.answer->waitFor(std::chrono::milliseconds(0), answer));
  EXPECT_EQ(answer == kIpcCarriedOut, trayAvailable) << answer;
  if (trayAvailable) {
    EXPECT_FALSE(frame->isVisible());
  } else {
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_EQ(frame->components().status_->statusText(),
              u"This desktop has no notification area - Varnek was minimized instead");
  }
  EXPECT_FALSE(frame->components().jobs_->jobsView()->active());
  frame->bringToFront();
  EXPECT_TRUE(frame->components().jobs_->jobsView()->active());
}

// The bottom panel's headers in each state: each tool view's tab is chosen; each header button and
// each item of the header's menu shows the state its view gives the action now, and every enabled one
// runs without answering that it is not available.
TEST_F(FrameMenuWalkTest, PanelHeadersWithoutATab) {
  walkPanelHeaders([] {});
}

TEST_F(FrameMenuWalkTest, PanelHeadersWithALogInFront) {
  openLog();
  walkPanelHeaders([this] { openLog(); });
}

TEST_F(FrameMenuWalkTest, PanelHeadersWithASelection) {
  openLog();
  selectToLineEnd();
  walkPanelHeaders([this] {
    openLog();
    selectToLineEnd();
  });
}

TEST_F(FrameMenuWalkTest, PanelHeadersWithAnEventLogInFront) {
  openEventLog();
  walkPanelHeaders([this] { openEventLog(); });
}

TEST_F(FrameMenuWalkTest, PanelHeadersWithAMetricsTabInFront) {
  openMetrics();
  walkPanelHeaders([this] { openMetrics(); });
}

// The search has ended before the walk: one that ends during it would change the headers' states
// between a menu's opening and the check of its items.
TEST_F(FrameMenuWalkTest, PanelHeadersWithASearchsResults) {
  openLog();
  searchFromTheToolbar(QStringLiteral("second"));
  ASSERT_FALSE(frame->workspace()->searchService().listSessions().empty());
  ASSERT_TRUE(test::waitForQtCondition(
      [&] {
        for (const SessionSummary& session : frame->workspace()->searchService().listSessions())
          if (session.state == SessionState::running) return false;
        return true;
      },
      30s));
  walkPanelHeaders([this] { openLog(); });
}

// Tools > Incidents and View > Tool Views > Incidents bring the Incidents view forward.
TEST_F(FrameMenuWalkTest, IncidentsItemsShowTheIncidentsView) {
  const WalkItem fromTools{{QStringLiteral("&Tools")}, QStringLiteral("&Incidents"), 40794};
  const WalkItem fromToolViews{
      {QStringLiteral("&View"), QStringLiteral("Tool &Views")}, QStringLiteral("&Incidents"), 40794};
  for (const WalkItem& item : {fromTools, fromToolViews}) {
    if (frame->components().bottomPanel_->toolPanel() != nullptr)
      frame->components().bottomPanel_->toolPanel()->selectView(u"output");
    ASSERT_TRUE(choose(item)) << pathText(item);
    ASSERT_NE(frame->components().bottomPanel_->toolPanel(), nullptr);
    EXPECT_TRUE(frame->settings().bottomPanel.visible) << pathText(item);
    EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"incidents") << pathText(item);
  }
}

}  // namespace
}  // namespace qv::app
