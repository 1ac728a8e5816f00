// An alert on an open log whose capture policy keeps the events of a journal file around the trigger, as
// the window runs it: the incident keeps the events logged in the minute before the matching line, the
// Incidents tab previews them and Open Evidence as Log opens their readable copy as a tab.

#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/JournalFiles.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Everything the window needs from disk, the journal, the log and the alert definition, is written
// before the frame is made. The test then appends one line and reads the result at three depths:
// the stored manifest, the text of the details box and the bytes of the opened copy. Each stage
// waits for the one before it, because firing, capturing and opening go on while Qt events are
// processed.
TEST(FrameEventIncidentTest, AnIncidentKeepsTheJournalEventsBeforeItsTriggerAndOpensThem) {
  test::TempFolder folder;
  const std::string journal = folder.path("host.journal");
  // Five entries, the last one 6 s before now: inside the minute the alert keeps before its trigger.
  std::vector<test::JournalTestEntry> entries;
  // The messages differ only in their number, so the checks further down can tell the first entry
  // (0) from the last (4).
  for (int i = 0; i < 5; ++i) entries.push_back({"sshd", 3, "login failed " + std::to_string(i), 42});
  if (!test::writeJournalFile(journal, entries, static_cast<std::uint64_t>(std::time(nullptr)) - 10))
    GTEST_SKIP() << "systemd-journal-remote is not installed";

  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  start.settings.monitoring.pollInterval = 50;
  const std::string logPath = folder.write("app.log", "service started\n");
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    // With every match a trigger, the single line appended below is enough to fire the alert.
    alert.triggerKind = TriggerKind::everyMatch;
    CaptureItem events;
    events.kind = CaptureKind::eventLog;
    events.path = utf8ToUtf16(journal);
    // Measured back from the trigger. The oldest entry is stamped 10 s before the journal is
    // written, so about 50 s remain for the window to start and the line to be read before that
    // entry would drop out of the minute.
    events.beforeMs = 60'000;
    alert.capture.push_back(events);
    ASSERT_TRUE(store.save(alert));
  }
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
  ASSERT_NE(frame, nullptr);
  // Notifications end in this sink, which reports them as delivered, so the run doesn't depend on
  // a desktop that shows them.
  frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
  test::openFileInFrame(*frame, logPath);
  // The service appears some time after the window does. Appending before it exists could fire the
  // alert with nothing there to capture the incident.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));

  // The temporary stream is flushed and closed at the end of this statement, so the whole line is
  // in the file before the wait below starts.
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
  // Any finished state ends this wait, not just a complete one: a capture that ended badly then
  // fails at the item check, which prints its reason, and not as a bare timeout.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return listed.size() == 1 && isFinishedState(listed[0].state);
  }));
  const OccurrenceSummary summary = store->summaries(IncidentQuery{}).summaries.front();
  auto occurrence = store->readOccurrenceManifest(summary.id);
  ASSERT_TRUE(occurrence);
  const OccurrenceItem& item = occurrence->items.at(0);
  EXPECT_EQ(item.state, ItemState::complete) << utf16ToUtf8(item.reason);
  EXPECT_EQ(item.events, 5u);
  EXPECT_EQ(summary.state, IncidentState::complete);

  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));
  // The rectangle is in viewport coordinates, so the click has to go to the viewport and not to
  // the list itself. It selects the row that fills the details box and that Open Evidence works
  // on.
  const QRect row = view->list()->visualItemRect(view->list()->topLevelItem(0));
  QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, row.center());
  const std::u16string details = ui::fromQString(view->detailsBox()->toPlainText());
  EXPECT_NE(details.find(u"     kept: 5 events ("), std::u16string::npos) << utf16ToUtf8(details);
  EXPECT_NE(details.find(u"  1. host.journal"), std::u16string::npos) << utf16ToUtf8(details);
  EXPECT_NE(details.find(u"  Error        sshd  0  login failed 4"), std::u16string::npos)
      << utf16ToUtf8(details);

  view->runHeaderAction(CIncidentsView::kActionOpenEvidence);
  // The copy opens after the action has returned. Its path ends in the incident's id, the item's
  // number and the journal's name with .txt added.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* document = frame->activeDocument();
    return document != nullptr && document->path().ends_with(summary.id + u"/item-1 host.journal.txt");
  })) << utf16ToUtf8(frame->components().status_->statusText());
  // Read in binary from the file, not from the editor, so that the \r\n line ends can be checked
  // as they were written.
  std::ifstream copy(utf16ToUtf8(frame->activeDocument()->path()), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(copy)), {});
  EXPECT_NE(text.find("  Error        sshd  0  login failed 0\r\n"), std::string::npos) << text;
  // Entry 4 closing the text shows that the copy runs from oldest to newest with nothing after the
  // last event.
  EXPECT_TRUE(text.ends_with("  Error        sshd  0  login failed 4\r\n")) << text;
}

}  // namespace
}  // namespace qv::app
