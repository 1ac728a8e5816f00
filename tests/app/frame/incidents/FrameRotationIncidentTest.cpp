// An alert fires on a line written just before its log rotates, as the window runs it: the line is
// evaluated from the file the rotation left, and the incident reads the records around it from that
// file - renamed, or renamed and compressed - never from the new file under the name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "series/patterns/NameDigits.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

const std::string kBefore = "service started\nrequest one\nrequest two\n";

// A window over live.log with an alert that keeps the two records before its trigger, and `after` records
// after it.
struct RotationWindow {
  explicit RotationWindow(test::TempFolder& folder, std::uint32_t after = 0, bool inTab = true)
      : logPath(folder.write("live.log", kBefore)) {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    CaptureItem around;
    around.recordsBefore = 2;
    around.recordsAfter = after;
    alert.capture = {around};
    EXPECT_TRUE(store.save(alert));
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
    if (frame == nullptr) return;
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    if (inTab) {
      test::openFileInFrame(*frame, logPath);
      session = frame->activeDocument();
    } else {
      const std::u16string path = utf8ToUtf16(logPath);
      BackgroundDocuments& background = frame->components().monitoring_->backgroundDocuments();
      EXPECT_TRUE(test::waitForQtCondition([&] { return background.hasDocument(path); }));
      if (background.hasDocument(path)) session = background.documents().at(path).session.get();
    }
    EXPECT_TRUE(test::waitForQtCondition(
        [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));
  }

  // Writes the trigger line; true once its incident kept the records before it and waits for those after.
  bool triggerAndWaitForCapture() {
    std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
    const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
    return test::waitForQtCondition([&] {
      const auto listed = store->summaries(IncidentQuery{}).summaries;
      if (listed.size() != 1 || listed[0].state != IncidentState::capturing) return false;
      const auto occurrence = store->readOccurrenceManifest(listed[0].id);
      return occurrence && !occurrence->items.empty() && occurrence->items[0].state != ItemState::pending;
    });
  }

  // The one incident once its capture finished, with what it kept of the trigger and around it.
  void expectCompleteIncident() {
    const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const auto listed = store->summaries(IncidentQuery{}).summaries;
      return listed.size() == 1 && isFinishedState(listed[0].state);
    }));
    const OccurrenceSummary summary = store->summaries(IncidentQuery{}).summaries.front();
    auto occurrence = store->readOccurrenceManifest(summary.id);
    ASSERT_TRUE(occurrence);
    EXPECT_EQ(utf16ToUtf8(occurrence->trigger.readProblem), "");
    EXPECT_EQ(utf16ToUtf8(occurrence->trigger.record.text), "disk full on /var");
    const OccurrenceItem& item = occurrence->items.at(0);
    EXPECT_EQ(item.state, ItemState::complete) << utf16ToUtf8(item.reason);
    EXPECT_EQ(summary.state, IncidentState::complete);
    records = item.records;
  }

  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
  DocumentSession* session = nullptr;
  std::uint32_t records = 0;
};

struct RotationKind {
  const char* name;
  std::function<void(const test::TempFolder&)> rotate;
};

TEST(FrameRotationIncidentTest, TheIncidentOfALineJustBeforeARotationReadsTheFileItWasIn) {
  const RotationKind kinds[] = {
      {"rename",
       [](const test::TempFolder& f) {
         std::filesystem::rename(f.path("live.log"), f.path("live.log.1"));
         f.write("live.log", "the new file\n");
       }},
      {"rename and compress",
       [](const test::TempFolder& f) {
         std::filesystem::rename(f.path("live.log"), f.path("live.log.1"));
         f.write("live.log", "the new file\n");
         ASSERT_EQ(std::system(("gzip '" + f.path("live.log.1") + "'").c_str()), 0);
         ASSERT_FALSE(std::filesystem::exists(f.path("live.log.1")));
       }},
  };
  for (const RotationKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    test::TempFolder folder;
    RotationWindow window(folder);
    ASSERT_NE(window.session, nullptr);
    // The line is written and the log rotated while nothing looks: the window sees both at once.
    const FileIdentity original = window.session->identity();
    window.frame->dispatchCommand(cmd::kPauseAllMonitoring);
    std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
    kind.rotate(folder);
    window.frame->dispatchCommand(cmd::kPauseAllMonitoring);
    ASSERT_TRUE(test::waitForQtCondition([&] { return window.session->identity() != original; }));
    window.expectCompleteIncident();
    EXPECT_EQ(window.records, 3u);  // two before the trigger, and the trigger
  }
}

// A copy-and-truncate right after the window saw the line: the incident reads the records around it from
// the bytes the alert read, whether it read them before the truncation or from what was kept of them.
TEST(FrameRotationIncidentTest, TheIncidentOfALineJustBeforeACopyAndTruncateReadsTheBytesTheAlertRead) {
  test::TempFolder folder;
  RotationWindow window(folder);
  ASSERT_NE(window.session, nullptr);
  const std::uint64_t generation = window.session->generation();
  std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
  const std::uint64_t grown = std::filesystem::file_size(window.logPath);
  ASSERT_TRUE(test::waitForQtCondition([&] { return window.session->size() >= grown; }));
  std::filesystem::copy_file(window.logPath, folder.path("live.log.1"));
  std::ofstream(window.logPath, std::ios::binary | std::ios::trunc).flush();
  ASSERT_TRUE(test::waitForQtCondition([&] { return window.session->generation() > generation; }));
  window.expectCompleteIncident();
}

// A copy-and-truncate while the incident waits for the records after its trigger: those the file held
// before it was emptied are read from the copy the rotation left.
TEST(FrameRotationIncidentTest, RecordsAfterTheTriggerACopyAndTruncateTookAreReadFromTheCopy) {
  test::TempFolder folder;
  RotationWindow window(folder, 2);
  ASSERT_NE(window.session, nullptr);
  ASSERT_TRUE(window.triggerAndWaitForCapture());
  std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "after one\nafter two\n";
  std::filesystem::copy_file(window.logPath, folder.path("live.log.1"));
  std::ofstream(window.logPath, std::ios::binary | std::ios::trunc).flush();
  window.expectCompleteIncident();
  EXPECT_EQ(window.records, 5u);  // two before the trigger, the trigger and two after it
}

// A rename rotation while the incident waits for the records after its trigger: the renamed file is read to
// its end, then the new file under the name from its start, each record once, the new file's after its
// own generation line.
TEST(FrameRotationIncidentTest, RecordsAfterTheTriggerFollowARenameIntoTheNewFile) {
  test::TempFolder folder;
  RotationWindow window(folder, 3);
  ASSERT_NE(window.session, nullptr);
  ASSERT_TRUE(window.triggerAndWaitForCapture());
  std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "after one\n";
  std::filesystem::rename(folder.path("live.log"), folder.path("live.log.1"));
  folder.write("live.log", "after two\nafter three\n");
  window.expectCompleteIncident();
  EXPECT_EQ(window.records, 6u);  // two before the trigger, the trigger and three after it
}

// The same for a file the window watches without a tab: a rename while the incident waits for the records
// after its trigger, and a line just before a rename the window saw with it.
TEST(FrameRotationIncidentTest, AFileWithoutATabKeepsTheRecordsAroundItsTriggerAcrossARename) {
  {
    test::TempFolder folder;
    RotationWindow window(folder, 2, false);
    ASSERT_NE(window.session, nullptr);
    ASSERT_TRUE(window.triggerAndWaitForCapture());
    std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "after one\n";
    std::filesystem::rename(folder.path("live.log"), folder.path("live.log.1"));
    folder.write("live.log", "after two\n");
    window.expectCompleteIncident();
    EXPECT_EQ(window.records, 5u);
  }
  {
    test::TempFolder folder;
    RotationWindow window(folder, 0, false);
    ASSERT_NE(window.session, nullptr);
    const FileIdentity original = window.session->identity();
    window.frame->dispatchCommand(cmd::kPauseAllMonitoring);
    std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
    std::filesystem::rename(folder.path("live.log"), folder.path("live.log.1"));
    folder.write("live.log", "the new file\n");
    window.frame->dispatchCommand(cmd::kPauseAllMonitoring);
    ASSERT_TRUE(test::waitForQtCondition([&] { return window.session->identity() != original; }));
    window.expectCompleteIncident();
    EXPECT_EQ(window.records, 3u);
  }
}

// A dated log a tab follows across midnight: a trigger at the start of the new day's file keeps the records
// before it from the previous day's file, and a trigger at the end of the old day's file the records after
// it from the new day's file.
TEST(FrameRotationIncidentTest, ADatedSeriesGivesTheRecordsAroundATriggerFromTheNeighbouringDaysFile) {
  struct Case {
    const char* title;
    std::uint32_t before;
    std::uint32_t after;
    bool triggerInNewFile;
  };
  for (const Case c :
       {Case{"trigger in the new file", 2, 0, true}, Case{"trigger in the old file", 0, 2, false}}) {
    SCOPED_TRACE(c.title);
    test::TempFolder folder;
    const std::string oldDay = folder.write("app-2026-12-15.log", "old one\nold two\n");
    WindowStartRequest start;
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(oldDay));
    alert.triggerKind = TriggerKind::everyMatch;
    CaptureItem around;
    around.recordsBefore = c.before;
    around.recordsAfter = c.after;
    alert.capture = {around};
    ASSERT_TRUE(store.save(alert));
    std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
    ASSERT_NE(frame, nullptr);
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
    test::openFileInFrame(*frame, oldDay);
    ASSERT_NE(frame->activeView(), nullptr);
    const std::uint32_t documentId = frame->activeView()->documentId;
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
      return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
    }));
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));
    const std::shared_ptr<IncidentStore>& incidents = test::peerOf<IIncidentStores>(*frame).incidentStore();
    const std::string newDay = folder.path("app-2026-12-16.log");
    if (c.triggerInNewFile) {
      folder.write("app-2026-12-16.log", "");
      ASSERT_TRUE(test::waitForQtCondition([&] {
        const DocumentSession* shown = frame->activeDocument();
        return shown != nullptr && utf16ToUtf8(shown->path()) == newDay;
      }));
      std::ofstream(newDay, std::ios::binary | std::ios::app) << "disk full on /var\n";
    } else {
      std::ofstream(oldDay, std::ios::binary | std::ios::app) << "disk full on /var\n";
      ASSERT_TRUE(test::waitForQtCondition([&] {
        const auto listed = incidents->summaries(IncidentQuery{}).summaries;
        return listed.size() == 1 && listed[0].state == IncidentState::capturing;
      }));
      folder.write("app-2026-12-16.log", "new one\nnew two\n");
    }
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const auto listed = incidents->summaries(IncidentQuery{}).summaries;
      return listed.size() == 1 && isFinishedState(listed[0].state);
    }));
    const OccurrenceSummary summary = incidents->summaries(IncidentQuery{}).summaries.front();
    auto occurrence = incidents->readOccurrenceManifest(summary.id);
    ASSERT_TRUE(occurrence);
    EXPECT_EQ(utf16ToUtf8(occurrence->trigger.record.text), "disk full on /var");
    const OccurrenceItem& item = occurrence->items.at(0);
    EXPECT_EQ(item.state, ItemState::complete) << utf16ToUtf8(item.reason);
    EXPECT_EQ(item.records, 3u);
    std::string notes;
    for (const std::u16string& note : item.notes) notes += utf16ToUtf8(note) + "\n";
    EXPECT_NE(notes.find(c.triggerInNewFile ? "the previous file of the series, app-2026-12-15.log"
                                            : "the series continued in app-2026-12-16.log"),
              std::string::npos)
        << notes;
  }
}

// Truncated and written again past where the incident had read, while it waits for the records after its
// trigger: the new content is read from its start as a generation of its own, never from the old offset
// into the new lines.
TEST(FrameRotationIncidentTest, RecordsAfterTheTriggerOfALogRewrittenLongerComeFromTheNewContentsStart) {
  test::TempFolder folder;
  RotationWindow window(folder, 2);
  ASSERT_NE(window.session, nullptr);
  ASSERT_TRUE(window.triggerAndWaitForCapture());
  window.frame->dispatchCommand(cmd::kPauseAllMonitoring);
  std::string rewritten;
  for (int i = 0; i < 10; ++i) rewritten += "the rewritten log, line " + std::to_string(i) + "\n";
  folder.write("live.log", rewritten);
  window.frame->dispatchCommand(cmd::kPauseAllMonitoring);
  window.expectCompleteIncident();
  EXPECT_EQ(window.records, 5u);
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*window.frame).incidentStore();
  const OccurrenceSummary summary = store->summaries(IncidentQuery{}).summaries.front();
  const auto occurrence = store->readOccurrenceManifest(summary.id);
  ASSERT_TRUE(occurrence);
  const Result<std::string> lines = store->readPayload(summary.id, occurrence->items.at(0).payload);
  ASSERT_TRUE(lines);
  EXPECT_NE(lines->find("the rewritten log, line 0"), std::string::npos) << *lines;
  EXPECT_NE(lines->find("the rewritten log, line 1"), std::string::npos) << *lines;
  // The new content is a generation of its own.
  EXPECT_NE(lines->find("{\"gen\":{\"generation\":2"), std::string::npos) << *lines;
}

}  // namespace
}  // namespace qv::app
