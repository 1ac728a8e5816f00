// The Alert Events view in the real window: a saved alert over an open log fires, the view lists the
// event and the next one as they come, Enter goes to the match and reads it, Mark All as Read clears
// the strip's count, the strip's alerts menu shows the view, and the context menu reaches the alert.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/alertsview/AlertEventText.h"
#include "app/alertsview/CAlertsView.h"
#include "app/alertsview/IAlertEventActions.h"
#include "app/alertsview/IAlertEventViews.h"
#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "documents/index/DocumentJob.h"
#include "documents/session/DocumentSession.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/QtWaitForProgress.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// What Copy Line or Copy Match of the event list's context menu put on the clipboard.
std::u16string copiedByMenu(CAlertsView& view, int item) {
  QApplication::clipboard()->clear();
  view.menuRunner = [item](QMenu&, QPoint) { return item; };
  view.showContextMenu(QPoint());
  return ui::fromQString(QApplication::clipboard()->text());
}

const std::string kViewLogStart = "service started\nready\n";

class FrameAlertsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.settings.monitoring.pollInterval = 50;
    logPath = folder.write("app.log", kViewLogStart);
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 1100, 700));
    ASSERT_NE(frame, nullptr);
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    test::openFileInFrame(*frame, logPath);
    ASSERT_NE(frame->workspace()->activeView(), nullptr);
  }

  void append(std::string_view text) { std::ofstream(logPath, std::ios::binary | std::ios::app) << text; }

  // Open of the selected event; true once the tab in front shows `path`.
  bool opensTabOf(CAlertsView& view, const std::string& path) {
    view.runHeaderAction(CAlertsView::kActionOpen);
    return test::waitForQtCondition([&] {
      const DocumentSession* opened = frame->activeDocument();
      return opened != nullptr && utf16ToUtf8(opened->path()) == path;
    });
  }

  bool selectionStartsAt(std::uint64_t offset) {
    return test::waitForQtCondition([&] {
      const ViewState* active = frame->workspace()->activeView();
      return active != nullptr && std::min(active->caret, active->anchor) == offset;
    });
  }

  // The event of a match, then a rotation that renames the log to app.log.1 and puts a new file under its
  // name, which the tab follows; the identity of the file that matched, once the history has kept it all.
  FileIdentity renamedAfterAnEvent(CAlertsView& view) {
    DocumentSession* session = frame->activeDocument();
    EXPECT_NE(session, nullptr);
    if (session == nullptr) return {};
    const FileIdentity original = session->identity();
    append("disk full on /var\n");
    EXPECT_TRUE(test::waitForQtCondition([&] { return view.list()->model()->rowCount() == 1; }));
    EXPECT_EQ(std::rename(logPath.c_str(), folder.path("app.log.1").c_str()), 0);
    folder.write("app.log", "a new file\n");
    EXPECT_TRUE(test::waitForQtCondition([&] { return session->identity() != original; }));
    AlertHistory* history = frame->components().alerts_->alertHistory();
    EXPECT_NE(history, nullptr);
    if (history != nullptr) history->waitIdle();
    return original;
  }

  CAlertsView* showAlerts() {
    QAction* item = test::openedMenuItem(*frame->menuBar(), cmd::kShowAlerts);
    EXPECT_NE(item, nullptr);
    if (item != nullptr) item->trigger();
    return test::toolViewOf<CAlertsView>(*frame);
  }

  std::u16string cell(int row, int column) const {
    const QAbstractItemModel* model = test::toolViewOf<CAlertsView>(*frame)->list()->model();
    return ui::fromQString(model->data(model->index(row, column)).toString());
  }

  std::u16string alertsField() const {
    frame->components().status_->updateStatusStrip();
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldAlerts) return field.text;
    return u"(none)";
  }

  std::map<std::u16string, bool> contextItems(CAlertsView& view, int choose = 0) {
    std::map<std::u16string, bool> items;
    view.menuRunner = [&](QMenu& menu, QPoint) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator()) items[ui::fromQString(action->text())] = action->isEnabled();
      return choose;
    };
    view.showContextMenu(QPoint());
    return items;
  }

  // The event of `match`, appended after `filler`, whose log a rotation then renamed and compressed, as
  // logrotate does; a new window shows it. The renamed file itself is gone.
  CAlertsView* eventOfARenamedThenCompressedLog(std::string_view filler, std::string& compressed) {
    DocumentSession* session = frame->activeDocument();
    EXPECT_NE(session, nullptr);
    if (session == nullptr) return nullptr;
    const FileIdentity original = session->identity();
    CAlertsView* view = showAlerts();
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    append(filler);
    append("disk full on /var\n");
    // The alert reads all of the filler first, for as long as a loaded machine takes: what it has read
    // grows until the event arrives.
    EXPECT_TRUE(test::waitForQtProgress([&] { return view->list()->model()->rowCount() == 1; },
                                        [&] {
                                          const std::lock_guard lock(session->job()->mutex);
                                          return session->job()->alertPosition;
                                        }));
    const std::string renamed = folder.path("app.log.1");
    EXPECT_EQ(std::rename(logPath.c_str(), renamed.c_str()), 0);
    folder.write("app.log", "a new file\n");
    EXPECT_TRUE(test::waitForQtCondition([&] { return session->identity() != original; }));
    AlertHistory* history = frame->components().alerts_->alertHistory();
    EXPECT_NE(history, nullptr);
    if (history == nullptr) return nullptr;
    EXPECT_TRUE(
        test::waitForQtCondition([&] { return !history->rotationsFrom(utf8ToUtf16(logPath)).empty(); }));
    std::stringstream content;
    content << std::ifstream(renamed, std::ios::binary).rdbuf();
    compressed = renamed + ".gz";
    test::writeCompressed(compressed, test::Filter::Gzip, content.str());
    EXPECT_EQ(std::remove(renamed.c_str()), 0);
    // A later window knows the event from the history alone.
    frame.reset();
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 1100, 700));
    if (frame == nullptr) return nullptr;
    view = showAlerts();
    if (view == nullptr) return nullptr;
    EXPECT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
    view->selectRow(0);
    return view;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameAlertsViewTest, FiredEventsArriveLiveAndOpeningOneReadsIt) {
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"alerts");
  EXPECT_TRUE(view->list()->hasFocus());
  EXPECT_EQ(view->emptyText().rfind(u"No alert has fired yet.", 0), 0u);

  append("ok\nDISK FULL on /var\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  EXPECT_EQ(cell(0, 1), u"Disk full");
  EXPECT_EQ(cell(0, 2), u"app.log");
  EXPECT_EQ(cell(0, 5), u"Unread");
  EXPECT_EQ(view->badge(), u"1");

  append("disk full on /srv\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 2; }));
  EXPECT_EQ(view->badge(), u"2");
  const std::uint64_t firstMatch = kViewLogStart.size() + 3;
  EXPECT_EQ(view->visibleRows()[1].offset, firstMatch);  // newest first

  // Enter on the older event selects its match in the log and reads it; the newer one stays unread.
  view->selectRow(1);
  EXPECT_NE(view->detailText().find(u"Preview: DISK FULL on /var"), std::u16string::npos)
      << utf16ToUtf8(view->detailText());
  QTest::keyClick(view->list(), Qt::Key_Return);
  const ViewState* active = frame->workspace()->activeView();
  EXPECT_EQ(std::min(active->caret, active->anchor), firstMatch);
  EXPECT_EQ(std::max(active->caret, active->anchor), firstMatch + 9);
  EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), 1u);
  EXPECT_EQ(cell(1, 5), u"Read");
  EXPECT_EQ(view->badge(), u"1");
  EXPECT_NE(alertsField().find(u"1 new alert"), std::u16string::npos) << utf16ToUtf8(alertsField());

  // The panel header's Mark All Read clears the view, the badge and the strip.
  EXPECT_TRUE(contextItems(*view).at(u"Mark &All as Read"));
  QWidget* markAll =
      test::headerButtonOf(*frame->components().bottomPanel_->toolPanel(), CAlertsView::kActionMarkAllRead);
  ASSERT_NE(markAll, nullptr);
  QTest::mouseClick(markAll, Qt::LeftButton);
  EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), 0u);
  EXPECT_EQ(cell(0, 5), u"Read");
  EXPECT_EQ(view->badge(), u"");
  EXPECT_EQ(alertsField(), u"Alerts: 1 rule");
  EXPECT_FALSE(contextItems(*view).at(u"Mark &All as Read"));
}

TEST_F(FrameAlertsViewTest, TheStripsAlertsMenuShowsTheView) {
  CStatusStrip* strip = frame->statusStrip();
  frame->components().status_->updateStatusStrip();
  const std::optional<QRect> field = strip->fieldRect(kFieldAlerts);
  ASSERT_TRUE(field.has_value());
  std::vector<std::u16string> offered;
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) offered.push_back(ui::fromQString(action->text()));
    menu->setActiveAction(menu->actions().front());
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, field->center());
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), u"Show &Alerts");
  ASSERT_NE(frame->components().bottomPanel_->toolPanel(), nullptr);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"alerts");
}

// With the window filling the screen the Alerts field lies near its right edge; the dark theme's wider
// items must not carry the menu past it.
TEST_F(FrameAlertsViewTest, TheStripsAlertsMenuStaysOnTheScreenInTheDarkTheme) {
  struct LightAtEnd {
    ~LightAtEnd() { ui::currentTheme().apply(false, 96); }
  } light;
  ui::currentTheme().apply(true, 96);
  const QRect work = frame->screen()->availableGeometry();
  frame->setGeometry(work);
  CStatusStrip* strip = frame->statusStrip();
  frame->components().status_->updateStatusStrip();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const std::optional<QRect> field = strip->fieldRect(kFieldAlerts);
    return field.has_value() && strip->mapToGlobal(field->center()).x() > work.center().x();
  }));
  const QRect field = *strip->fieldRect(kFieldAlerts);
  QRect shown;
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    shown = menu->geometry();
    menu->close();
  });
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, field.center());
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(work.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                    << shown.height() << " on " << work.width() << "x" << work.height();
}

TEST_F(FrameAlertsViewTest, TheContextMenuReachesTheEventsAlert) {
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  append("disk full\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  view->selectRow(0);

  // The keyboard's menu request opens the menu for the selected event. Editing and Manage Alerts wait for
  // their dialogs: greyed until the window has them.
  std::map<std::u16string, bool> items;
  view->menuRunner = [&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions())
      if (!action->isSeparator()) items[ui::fromQString(action->text())] = action->isEnabled();
    return 0;
  };
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), view->list()->mapToGlobal(QPoint()));
  QApplication::sendEvent(view->list(), &menuKey);
  ASSERT_FALSE(items.empty());
  // Editing and managing reach the real alert editor and Manage Alerts over the event's alert.
  EXPECT_TRUE(items.at(u"Edit Alert Defi&nition..."));
  EXPECT_TRUE(items.at(u"&Manage Alert..."));
  EXPECT_TRUE(items.at(u"Disa&ble Alert"));
  std::vector<std::u16string> edited;
  std::vector<std::string> managed;
  test::ModalAnswers answers({[&](QWidget& dialog) {
                                auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog);
                                ASSERT_NE(editor, nullptr);
                                edited.push_back(ui::fromQString(editor->nameBox()->text()));
                                editor->reject();
                              },
                              [&](QWidget& dialog) {
                                managed.push_back(dialog.metaObject()->className());
                                dialog.close();
                              }});
  contextItems(*view, CAlertsView::kMenuEditDefinition);
  EXPECT_EQ(edited, std::vector<std::u16string>{u"Disk full"});
  view->runHeaderAction(CAlertsView::kActionRelationships);
  EXPECT_EQ(managed, std::vector<std::string>{"qv::app::CManageAlertsDlg"});
  EXPECT_EQ(answers.unanswered(), 0u);

  // Disabling from the event is written to the alert's file and offered back as Enable.
  contextItems(*view, CAlertsView::kMenuToggleEnabled);
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert \"Disk full\" disabled");
  AlertDefinitionStore store(folder.wide("data/Alerts"));
  store.load();
  ASSERT_TRUE(store.findByNumber(1).has_value());
  EXPECT_FALSE(store.findByNumber(1)->enabled);
  EXPECT_TRUE(contextItems(*view).at(u"Ena&ble Alert"));

  // Edited from the event and saved with OK: the store has the new name and the status says so.
  {
    test::ModalAnswers rename({[&](QWidget& dialog) {
      auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog);
      ASSERT_NE(editor, nullptr);
      editor->nameBox()->setText(QStringLiteral("Disk full here"));
      QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    }});
    view->runHeaderAction(CAlertsView::kActionEditDefinition);
    EXPECT_EQ(rename.unanswered(), 0u);
  }
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert \"Disk full here\" saved");
  ASSERT_TRUE(frame->components().alerts_->alertStore()->findByNumber(1).has_value());
  EXPECT_EQ(frame->components().alerts_->alertStore()->findByNumber(1)->name, u"Disk full here");

  // The event started an incident: View Incident selects it in the Incidents view.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return !test::peerOf<IAlertEventActions>(*frame)
                .alertEventLinks(view->visibleRows()[0])
                .incidentId.empty();
  }));
  EXPECT_TRUE(contextItems(*view).at(u"View &Incident"));
  contextItems(*view, CAlertsView::kMenuViewIncident);
  ASSERT_NE(test::toolViewOf<CIncidentsView>(*frame), nullptr);
  EXPECT_EQ(test::toolViewOf<CIncidentsView>(*frame)->selectedIncidentId(),
            test::peerOf<IAlertEventActions>(*frame).alertEventLinks(view->visibleRows()[0]).incidentId);

  // Once the alert is deleted, editing it from its event says which alert is gone.
  ASSERT_TRUE(frame->components().alerts_->alertStore()->remove(
      frame->components().alerts_->alertStore()->findByNumber(1)->id));
  view->runHeaderAction(CAlertsView::kActionEditDefinition);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The alert definition of this event (\"Disk full\", #1) no longer exists - it was deleted.");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());

  // Reveal shows the event's file selected in the Explorer panel.
  contextItems(*view, CAlertsView::kMenuReveal);
  CExplorerPanel* explorer = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_NE(explorer, nullptr);
  EXPECT_TRUE(frame->settings().explorer.visible);
  ASSERT_TRUE(test::waitForQtCondition([&] { return explorer->selectedPaths().size() == 1; }));
  EXPECT_EQ(utf16ToUtf8(explorer->selectedPaths().front()), logPath);
}

// An event of a log renamed by a rotation since it fired: the rotation is kept in the alert history, and
// with the tab closed the event opens the renamed file at its match and copies its line from there.
TEST_F(FrameAlertsViewTest, AnEventOfARenamedLogOpensTheRenamedFileAfterItsTabClosed) {
  const std::uint32_t viewId = frame->workspace()->activeView()->viewId;
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  FileIdentity original;
  ASSERT_NO_FATAL_FAILURE(original = renamedAfterAnEvent(*view));
  std::stringstream written;
  written << std::ifstream(folder.path("data/alerts.jsonl")).rdbuf();
  EXPECT_NE(written.str().find("\"t\":\"rot\""), std::string::npos) << written.str();
  EXPECT_NE(written.str().find("app.log.1"), std::string::npos) << written.str();

  frame->closeTab(viewId);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->workspace()->findDocumentByIdentity(original) == std::nullopt; }));

  view->selectRow(0);
  view->runHeaderAction(CAlertsView::kActionOpen);
  DocumentSession* opened = frame->activeDocument();
  ASSERT_NE(opened, nullptr) << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_EQ(utf16ToUtf8(opened->path()), folder.path("app.log.1"));
  EXPECT_EQ(opened->identity(), original);
  const ViewState* active = frame->workspace()->activeView();
  EXPECT_EQ(std::min(active->caret, active->anchor), kViewLogStart.size());
  EXPECT_EQ(std::max(active->caret, active->anchor), kViewLogStart.size() + 9);

  frame->closeTab(active->viewId);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->workspace()->findDocumentByIdentity(original) == std::nullopt; }));
  // Copy Line and Copy Match of the context menu read the renamed file too.
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"disk full on /var")
      << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyMatch), u"disk full");
}

// The tab an event opened on the renamed generation shows that file's record: at the next rotation, which
// renames app.log.1 to app.log.2 and gives its name to another file, it keeps its file.
TEST_F(FrameAlertsViewTest, AnEventsTabOnARenamedGenerationKeepsItsFileAtTheNextRotation) {
  const std::uint32_t viewId = frame->workspace()->activeView()->viewId;
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  FileIdentity original;
  ASSERT_NO_FATAL_FAILURE(original = renamedAfterAnEvent(*view));
  frame->closeTab(viewId);

  view->selectRow(0);
  ASSERT_TRUE(opensTabOf(*view, folder.path("app.log.1")))
      << utf16ToUtf8(frame->components().status_->statusText());
  DocumentSession* opened = frame->activeDocument();
  ASSERT_EQ(opened->identity(), original);

  ASSERT_EQ(std::rename(folder.path("app.log.1").c_str(), folder.path("app.log.2").c_str()), 0);
  ASSERT_EQ(std::rename(logPath.c_str(), folder.path("app.log.1").c_str()), 0);
  folder.write("app.log", "the newest file\n");
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return utf16ToUtf8(opened->follow().watchPath()) == folder.path("app.log.2"); }));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(opened->identity(), original) << "the tab took the file that got its name";
  EXPECT_EQ(frame->activeDocument(), opened);
}

// A rotation that renames the log and then compresses the renamed file, as logrotate does: the event
// opens the compressed copy, known by the bytes around its match, at its record.
TEST_F(FrameAlertsViewTest, AnEventOfARenamedThenCompressedLogOpensTheCompressedCopy) {
  std::string compressed;
  CAlertsView* view = eventOfARenamedThenCompressedLog("", compressed);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(opensTabOf(*view, compressed)) << utf16ToUtf8(frame->components().status_->statusText());
  ASSERT_TRUE(selectionStartsAt(kViewLogStart.size()))
      << utf16ToUtf8(frame->components().status_->statusText());
  // Copy Line and Copy Match read the decoded copy.
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"disk full on /var")
      << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyMatch), u"disk full");
}

// A record deeper in the compressed copy than the window decodes to recognise it is said as that limit,
// not as a file that is gone.
TEST_F(FrameAlertsViewTest, AnEventTooDeepInACompressedCopyToCheckSaysSo) {
  std::string filler;
  const std::string line(1023, 'x');
  while (filler.size() <= kMaxAlertDecodedBytes) filler += line + "\n";
  std::string compressed;
  CAlertsView* view = eventOfARenamedThenCompressedLog(filler, compressed);
  ASSERT_NE(view, nullptr);
  const std::u16string said =
      u"The alert's file was rotated and compressed since, but its record lies past the first " +
      formatByteSize(kMaxAlertDecodedBytes) +
      u" of app.log.1.gz, as far as Varnek decodes to recognise a copy: open it and go to "
      u"the record by hand";
  view->runHeaderAction(CAlertsView::kActionOpen);
  EXPECT_EQ(frame->components().status_->statusText(), said);
  EXPECT_EQ(frame->workspace()->sessionByPath(utf8ToUtf16(compressed)), nullptr);
  QApplication::clipboard()->clear();
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"");
  EXPECT_EQ(frame->components().status_->statusText(), said);
}

// A copy-and-truncate, then new lines past the match's place: the event opens the copy the rotation left,
// at its record, never the new lines now at its offset; without the copy it says the file no longer holds
// the line.
TEST_F(FrameAlertsViewTest, AnEventOfACopiedAndTruncatedLogOpensTheCopyNotTheNewLinesAtItsPlace) {
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  append("disk full on /var\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  frame->components().alerts_->alertHistory()->waitIdle();

  const std::uint64_t generation = session->generation();
  const std::string copy = folder.path("app.log.1");
  std::filesystem::copy_file(logPath, copy);
  std::filesystem::resize_file(logPath, 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->generation() != generation; }));
  append("a new day of the log begins\nwith other lines\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->size() > kViewLogStart.size() + 9; }));

  view->selectRow(0);
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"disk full on /var")
      << utf16ToUtf8(frame->components().status_->statusText());
  view->runHeaderAction(CAlertsView::kActionOpen);
  DocumentSession* opened = frame->activeDocument();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(utf16ToUtf8(opened->path()), copy) << utf16ToUtf8(frame->components().status_->statusText());
  const ViewState* active = frame->workspace()->activeView();
  EXPECT_EQ(std::min(active->caret, active->anchor), kViewLogStart.size());
  EXPECT_EQ(std::max(active->caret, active->anchor), kViewLogStart.size() + 9);

  // Without the copy, the line is gone with the old content: said so, and nothing is copied.
  frame->closeTab(active->viewId);
  std::filesystem::remove(copy);
  const std::u16string said =
      u"The file of this alert no longer holds its line (truncated or rewritten since): " +
      utf8ToUtf16(logPath);
  view->selectRow(0);
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"");
  EXPECT_EQ(frame->components().status_->statusText(), said);
  frame->components().status_->setStatus(u"", false);
  view->runHeaderAction(CAlertsView::kActionOpen);
  EXPECT_EQ(frame->components().status_->statusText(), said);
}

// A line written just before a rename that the window saw with the rename is evaluated from the renamed
// file; when that file is compressed later, its event still opens the compressed copy at its record.
TEST_F(FrameAlertsViewTest, AnEventReadFromTheRenamedFileOpensItsCompressedCopyLater) {
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  const FileIdentity original = session->identity();
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  frame->dispatchCommand(cmd::kPauseAllMonitoring);
  append("disk full on /var\n");
  const std::string renamed = folder.path("app.log.1");
  ASSERT_EQ(std::rename(logPath.c_str(), renamed.c_str()), 0);
  folder.write("app.log", "a new file\n");
  frame->dispatchCommand(cmd::kPauseAllMonitoring);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->identity() != original; }));
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  frame->components().alerts_->alertHistory()->waitIdle();

  std::stringstream content;
  content << std::ifstream(renamed, std::ios::binary).rdbuf();
  const std::string compressed = renamed + ".gz";
  test::writeCompressed(compressed, test::Filter::Gzip, content.str());
  ASSERT_EQ(std::remove(renamed.c_str()), 0);
  view->selectRow(0);
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"disk full on /var")
      << utf16ToUtf8(frame->components().status_->statusText());
  ASSERT_TRUE(opensTabOf(*view, compressed)) << utf16ToUtf8(frame->components().status_->statusText());
  ASSERT_TRUE(selectionStartsAt(kViewLogStart.size()));
}

// Renamed and compressed at once, before the window looked again (logrotate's compress without
// delaycompress): no rotation names where the file went, and the event still finds the compressed copy
// among the log's generations, by the bytes around its match.
TEST_F(FrameAlertsViewTest, AnEventOfALogRenamedAndCompressedAtOnceFindsTheCompressedGeneration) {
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  const FileIdentity original = session->identity();
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  append("disk full on /var\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  frame->components().alerts_->alertHistory()->waitIdle();
  frame->dispatchCommand(cmd::kPauseAllMonitoring);
  std::stringstream content;
  content << std::ifstream(logPath, std::ios::binary).rdbuf();
  const std::string compressed = folder.path("app.log.1.gz");
  test::writeCompressed(compressed, test::Filter::Gzip, content.str());
  ASSERT_EQ(std::remove(logPath.c_str()), 0);
  folder.write("app.log", "a new file\n");
  frame->dispatchCommand(cmd::kPauseAllMonitoring);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->identity() != original; }));

  view->selectRow(0);
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"disk full on /var")
      << utf16ToUtf8(frame->components().status_->statusText());
  ASSERT_TRUE(opensTabOf(*view, compressed)) << utf16ToUtf8(frame->components().status_->statusText());
}

// A tab that follows the original file through a rename: Copy Line of its event reads the renamed file the
// tab reads, not the new file under the old name.
TEST_F(FrameAlertsViewTest, CopyLineOfAnEventOfATabFollowingTheRenamedOriginalReadsThatFile) {
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  frame->dispatchCommand(cmd::kFollowOriginalFile);
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  append("disk full on /var\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  const std::string renamed = folder.path("app.log.1");
  ASSERT_EQ(std::rename(logPath.c_str(), renamed.c_str()), 0);
  folder.write("app.log", "a new file under the name, longer than the match's offset\n");
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return utf16ToUtf8(session->follow().watchPath()) == renamed; }));
  view->selectRow(0);
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"disk full on /var")
      << utf16ToUtf8(frame->components().status_->statusText());
}

// The number of a deleted alert is never given again in the data folder: a new alert added in the window
// gets a number of its own, and editing an old event's alert says that alert was deleted.
TEST_F(FrameAlertsViewTest, ADeletedAlertsNumberIsNeverGivenToANewAlert) {
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  append("disk full\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  ASSERT_TRUE(frame->components().alerts_->alertStore()->remove(
      frame->components().alerts_->alertStore()->findByNumber(1)->id));
  {
    test::ModalAnswers add({[&](QWidget& dialog) {
      auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog);
      ASSERT_NE(editor, nullptr);
      editor->nameBox()->setText(QStringLiteral("Out of memory"));
      editor->watchForBox()->setText(QStringLiteral("out of memory"));
      QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    }});
    QAction* item = test::openedMenuItem(*frame->menuBar(), cmd::kAddAlert);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(add.unanswered(), 0u);
  }
  ASSERT_EQ(frame->components().alerts_->alertStore()->definitions().size(), 1u);
  EXPECT_EQ(frame->components().alerts_->alertStore()->definitions()[0].number, 2u);

  view->selectRow(0);
  // An editor that opens is the wrong alert's: it is named and closed.
  std::vector<std::u16string> edited;
  test::ModalAnswers wrong({[&](QWidget& dialog) {
    if (auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog))
      edited.push_back(ui::fromQString(editor->nameBox()->text()));
    dialog.close();
  }});
  view->runHeaderAction(CAlertsView::kActionEditDefinition);
  EXPECT_TRUE(edited.empty()) << utf16ToUtf8(edited.front());
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The alert definition of this event (\"Disk full\", #1) no longer exists - it was deleted.");

  // The folder remembers it: a store that reads it afresh, once the new alert is gone too, goes on at 3.
  ASSERT_TRUE(frame->components().alerts_->alertStore()->remove(
      frame->components().alerts_->alertStore()->findByNumber(2)->id));
  AlertDefinitionStore reloaded(folder.wide("data/Alerts"));
  reloaded.load();
  EXPECT_TRUE(reloaded.definitions().empty());
  EXPECT_EQ(reloaded.nextNumber(), 3u);
}

// A window whose alert history is off, with a log open in a tab that an alert watches.
class FrameAlertsViewNoHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.settings.monitoring.pollInterval = 50;
    start.settings.alerts.history = false;
    logPath = folder.write("app.log", kViewLogStart);
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 1100, 700));
    ASSERT_NE(frame, nullptr);
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    test::openFileInFrame(*frame, logPath);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
};

// Without the alert history no incident is kept: the incident actions of an event say so.
TEST_F(FrameAlertsViewNoHistoryTest, AnEventWithoutAnIncidentSaysSo) {
  test::peerOf<IAlertEventViews>(*frame).showAlertsView();
  CAlertsView* view = test::toolViewOf<CAlertsView>(*frame);
  ASSERT_NE(view, nullptr);
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  view->selectRow(0);
  view->runHeaderAction(CAlertsView::kActionViewIncident);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"This alert event has no incident (none was kept, or the alert history is off): its evaluation "
            u"trace and evidence were not recorded.");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

// Without a history, an event of the running session opens its tab at the match, but not once the file
// was truncated and written again: other lines stand at its offset then.
TEST_F(FrameAlertsViewNoHistoryTest, AnEventOfATruncatedFileSelectsNothingInTheNewLines) {
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  test::peerOf<IAlertEventViews>(*frame).showAlertsView();
  CAlertsView* view = test::toolViewOf<CAlertsView>(*frame);
  ASSERT_NE(view, nullptr);
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  const auto selection = [&] {
    const ViewState* active = frame->workspace()->activeView();
    return std::make_pair(std::min(active->caret, active->anchor), std::max(active->caret, active->anchor));
  };
  const std::pair<std::uint64_t, std::uint64_t> match{kViewLogStart.size(), kViewLogStart.size() + 9};
  view->selectRow(0);
  view->runHeaderAction(CAlertsView::kActionOpen);
  EXPECT_EQ(selection(), match);

  frame->workspace()->activeView()->caret = frame->workspace()->activeView()->anchor = 0;
  const std::uint64_t generation = session->generation();
  std::filesystem::resize_file(logPath, 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->generation() != generation; }));
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "a new day of the log begins\nand goes on\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->size() > match.second; }));
  view->selectRow(0);
  view->runHeaderAction(CAlertsView::kActionOpen);
  EXPECT_NE(selection(), match);
  // Nor does it copy the new line at that offset.
  EXPECT_EQ(copiedByMenu(*view, CAlertsView::kMenuCopyLine), u"");
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The file of this alert no longer holds its line (truncated or rewritten since): " +
                utf8ToUtf16(logPath));
}

// Safe mode keeps no alert files: an alert added there runs for the session, and its events cannot reach
// a stored definition.
TEST(FrameAlertsViewSafeModeTest, AnEventsAlertIsNotAvailableInSafeMode) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.settings.monitoring.pollInterval = 50;
  start.global.safeMode = true;
  const std::string logPath = folder.write("app.log", kViewLogStart);
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder, QRect(0, 0, 1100, 700));
  ASSERT_NE(frame, nullptr);
  frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
  test::openFileInFrame(*frame, logPath);
  {
    test::ModalAnswers add({[&](QWidget& dialog) {
      auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog);
      ASSERT_NE(editor, nullptr);
      editor->nameBox()->setText(QStringLiteral("Disk full"));
      editor->watchForBox()->setText(QStringLiteral("disk full"));
      QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    }});
    QAction* item = test::openedMenuItem(*frame->menuBar(), cmd::kAddAlert);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(add.unanswered(), 0u);
  }
  test::peerOf<IAlertEventViews>(*frame).showAlertsView();
  CAlertsView* view = test::toolViewOf<CAlertsView>(*frame);
  ASSERT_NE(view, nullptr);
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));
  view->selectRow(0);
  view->runHeaderAction(CAlertsView::kActionEditDefinition);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Alert definitions are not available here (safe mode or a linked window).");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

// A history that cannot be written is named in the Problems list and the status text when its writer
// reports it, and the event is still listed from memory.
TEST_F(FrameAlertsViewTest, AHistoryThatCannotBeWrittenIsAProblem) {
  CAlertsView* view = showAlerts();
  ASSERT_NE(view, nullptr);
  frame->components().alerts_->alertHistory()->waitIdle();
  std::filesystem::remove(folder.path("data/alerts.jsonl"));
  std::filesystem::create_directory(folder.path("data/alerts.jsonl"));
  append("disk full\n");
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->components().problems_->problems().find(u"alert-history") != nullptr; }));
  const Problem* problem = frame->components().problems_->problems().find(u"alert-history");
  EXPECT_EQ(problem->description.rfind(u"Alert history: Alert history cannot be written: ", 0), 0u)
      << utf16ToUtf8(problem->description);
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
  EXPECT_EQ(view->list()->model()->rowCount(), 1);
}

// A history that cannot be loaded at start is an error in the Problems list, the application log and the
// status text.
TEST(FrameAlertHistoryLoadTest, AHistoryThatCannotBeLoadedIsAnErrorAndTheStatusText) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  std::filesystem::create_directories(folder.path("data/alerts.jsonl"));
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
  ASSERT_NE(frame, nullptr);
  const Problem* problem = frame->components().problems_->problems().find(u"alert-history");
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->description.rfind(u"Alert history could not be loaded: ", 0), 0u)
      << utf16ToUtf8(problem->description);
  EXPECT_EQ(problem->severity, kProblemError);
  EXPECT_EQ(problem->source, static_cast<std::uint8_t>(ProblemSource::Alerts));
  EXPECT_EQ(frame->components().status_->statusText(), problem->description);
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

}  // namespace
}  // namespace qv::app
