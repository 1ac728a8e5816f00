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
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/IncidentsComponent.h"
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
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
  explicit RotationWindow(test::TempFolder& folder, std::uint32_t after = 0)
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
    frame->alerts().alertNotifier().setSink([](const NotificationRequest&) { return true; });
    test::openFileInFrame(*frame, logPath);
    session = frame->activeDocument();
    EXPECT_TRUE(test::waitForQtCondition([&] { return frame->incidents().incidentService() != nullptr; }));
  }

  // The one incident once its capture finished, with what it kept of the trigger and around it.
  void expectCompleteIncident() {
    const std::shared_ptr<IncidentStore>& store = frame->incidents().incidentStore();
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
  std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
  const std::shared_ptr<IncidentStore>& store = window.frame->incidents().incidentStore();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return listed.size() == 1 && listed[0].state == IncidentState::capturing;
  }));
  std::ofstream(window.logPath, std::ios::binary | std::ios::app) << "after one\nafter two\n";
  std::filesystem::copy_file(window.logPath, folder.path("live.log.1"));
  std::ofstream(window.logPath, std::ios::binary | std::ios::trunc).flush();
  window.expectCompleteIncident();
  EXPECT_EQ(window.records, 5u);  // two before the trigger, the trigger and two after it
}

}  // namespace
}  // namespace qv::app
