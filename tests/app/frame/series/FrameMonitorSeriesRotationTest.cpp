// Every kind of rotation a real system does, against a file the window watches without a tab (an alert
// names it): the alert fires once for a line written before the rotation and once for a line written
// just after it, whatever the rotation did to the file, and never again for either.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesComponent.h"
#include "app/status/StatusComponent.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "series/patterns/NameDigits.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

void appendLine(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

struct MonitorRotationCase {
  const char* title;
  std::string logName;
  std::function<void(const test::TempFolder&)> rotate;
  std::string currentName;  // the file written after the rotation
};

class FrameMonitorSeriesRotationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
  }

  void makeFrameWithAlertOn(const std::u16string& path) {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, path);
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    // The clock says it is the day after the watched file's date.
    test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  bool inBackground(const std::string& name) {
    return frame->components().monitoring_->backgroundDocuments().hasDocument(folder.wide(name));
  }

  // A line read twice would fire again before a line written after it: when that marker's alert comes,
  // it must be the only one more.
  void expectOnlyTheMarkerNext(const std::string& name, std::uint64_t before) {
    appendLine(folder.path(name), "DISK FULL marker\n");
    ASSERT_TRUE(
        test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() > before; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), before + 1);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameMonitorSeriesRotationTest, AnAlertWithoutATabFiresOnceBeforeAndOnceAfterEachRotation) {
  const auto gzip = [](const std::string& path) {
    ASSERT_EQ(std::system(("gzip -n -f '" + path + "'").c_str()), 0);
  };
  const std::vector<MonitorRotationCase> cases = {
      {"rename and re-create", "app.log",
       [](const test::TempFolder& f) {
         std::filesystem::rename(f.path("app.log"), f.path("app.log.1"));
         f.write("app.log", "");
       },
       "app.log"},
      {"copy and truncate", "app.log",
       [](const test::TempFolder& f) {
         std::filesystem::copy_file(f.path("app.log"), f.path("app.log.1"));
         std::filesystem::resize_file(f.path("app.log"), 0);
       },
       "app.log"},
      {"rename and compress at once", "app.log",
       [&gzip](const test::TempFolder& f) {
         std::filesystem::rename(f.path("app.log"), f.path("app.log.1"));
         gzip(f.path("app.log.1"));
         f.write("app.log", "");
       },
       "app.log"},
      {"a new dated name at midnight", "app-2026-12-15.log",
       [](const test::TempFolder& f) {
         f.write("app-2026-12-16.log", "");
         // The writer's last line of the old day lands after the new file exists.
         appendLine(f.path("app-2026-12-15.log"), "late DISK FULL of the old day\n");
       },
       "app-2026-12-16.log"},
  };
  for (const MonitorRotationCase& c : cases) {
    SCOPED_TRACE(c.title);
    frame.reset();
    std::filesystem::remove_all(folder.path("data"));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    folder.write(c.logName, "service started\n");
    makeFrameWithAlertOn(folder.wide(c.logName));
    ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(c.logName); }));
    const bool dated = c.currentName != c.logName;
    if (dated) {
      ASSERT_TRUE(test::waitForQtCondition([&] {
        for (const auto& [id, series] : test::peerOf<IFollowedSeries>(*frame).seriesTracker()->series())
          if (series.state == FileSeriesTracker::SeriesState::Following) return true;
        return false;
      }));
    }
    appendLine(folder.path(c.logName), "DISK FULL before the rotation\n");
    ASSERT_TRUE(
        test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));

    c.rotate(folder);
    const std::uint64_t expected = dated ? 3 : 2;
    if (dated) {
      ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(c.currentName); }));
    }
    appendLine(folder.path(c.currentName), "DISK FULL just after the rotation\n");
    ASSERT_TRUE(test::waitForQtCondition([&] {
      return frame->components().alerts_->unreadAlertCount() == expected;
    })) << frame->components().alerts_->unreadAlertCount();
    expectOnlyTheMarkerNext(c.currentName, expected);
    EXPECT_TRUE(frame->workspace()->fileDocumentIds().empty());
    if (dated) {
      // The previous file is closed once read; the alert watches the new day's file from now on.
      ASSERT_TRUE(
          test::waitForQtCondition([&] { return !inBackground(c.logName); }, std::chrono::seconds(10)));
      EXPECT_TRUE(inBackground(c.currentName));
      appendLine(folder.path(c.currentName), "DISK FULL later on\n");
      ASSERT_TRUE(test::waitForQtCondition(
          [&] { return frame->components().alerts_->unreadAlertCount() == expected + 2; }));
    }
  }
}

// A monitored source of the settings on a dated file moves to the next day's file, and the settings say so.
TEST_F(FrameMonitorSeriesRotationTest, AMonitoredDatedFileMovesToTheNextDaysFile) {
  folder.write("app-2026-12-15.log", "one\n");
  MonitoredSource source;
  source.path = folder.wide("app-2026-12-15.log");
  start.settings.monitoredSources = {source};
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (const auto& [id, series] : test::peerOf<IFollowedSeries>(*frame).seriesTracker()->series())
      if (series.state == FileSeriesTracker::SeriesState::Following) return true;
    return false;
  }));
  folder.write("app-2026-12-16.log", "two\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground("app-2026-12-16.log"); }));
  ASSERT_EQ(frame->settings().monitoredSources.size(), 1u);
  EXPECT_EQ(frame->settings().monitoredSources[0].path, folder.wide("app-2026-12-16.log"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return !inBackground("app-2026-12-15.log"); },
                                       std::chrono::seconds(10)));
  EXPECT_EQ(frame->components().monitoring_->backgroundMonitoredCount(), 1u);
}

// The log moved on to the next day's file while Varnek was not running: at the start the monitored
// source and the alert that names the old file move to the newest file, and a line written there fires.
TEST_F(FrameMonitorSeriesRotationTest, ADatedFileThatRotatedWhileVarnekWasNotRunningIsFollowedAtTheStart) {
  folder.write("app-2026-12-14.log", "two days ago\n");
  folder.write("app-2026-12-15.log", "DISK FULL read before, while Varnek ran\n");
  folder.write("app-2026-12-16.log", "written while Varnek was not running\n");
  MonitoredSource source;
  source.path = folder.wide("app-2026-12-15.log");
  start.settings.monitoredSources = {source};
  makeFrameWithAlertOn(folder.wide("app-2026-12-15.log"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground("app-2026-12-16.log"); }));
  ASSERT_EQ(frame->settings().monitoredSources.size(), 1u);
  EXPECT_EQ(frame->settings().monitoredSources[0].path, folder.wide("app-2026-12-16.log"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return !inBackground("app-2026-12-15.log"); },
                                       std::chrono::seconds(10)));
  EXPECT_FALSE(inBackground("app-2026-12-14.log"));
  EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), 0u);
  appendLine(folder.path("app-2026-12-16.log"), "DISK FULL on the new day\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  expectOnlyTheMarkerNext("app-2026-12-16.log", 1);
}

// An alert that names its dated series while the named day's file is not there says in the log that it
// looks for the series' newest file.
TEST_F(FrameMonitorSeriesRotationTest, AnAlertsMissingDatedFileIsLoggedAsLookedForInItsSeries) {
  const std::uint64_t since =
      AppLog::instance().entriesSince(0, LogCategory::Alerts, LogLevel::Warn).lastSequence;
  AlertDefinitionStore store(folder.wide("data/Alerts"));
  store.load();
  AlertDefinition alert = test::diskFullAlert(1, folder.wide("app-2026-12-15.log"));
  alert.condition.sources[0].series = u"app-{YYYY-MM-DD}.log";
  ASSERT_TRUE(store.save(alert));
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  const std::u16string expected =
      u"An alert's dated series: its file is not there - Varnek looks for the newest file of "
      u"app-{YYYY-MM-DD}.log";
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const AppLog::Batch batch = AppLog::instance().entriesSince(since, LogCategory::Alerts, LogLevel::Warn);
    for (const LogEntry& entry : batch.entries)
      if (entry.text == expected && entry.detail == folder.wide("app-2026-12-15.log")) return true;
    return false;
  }));
}

// A dated file read in a tab, that an alert and a monitored source name: when the tab moves to the next
// day's file, the alert goes on in the new file and the monitored source names it.
TEST_F(FrameMonitorSeriesRotationTest, AnAlertAndAMonitoredSourceOnATabbedDatedFileGoOnInTheNextDaysFile) {
  folder.write("app-2026-12-15.log", "service started\n");
  MonitoredSource source;
  source.path = folder.wide("app-2026-12-15.log");
  start.settings.monitoredSources = {source};
  makeFrameWithAlertOn(folder.wide("app-2026-12-15.log"));
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(folder.wide("app-2026-12-15.log"));
  frame->openFiles(open);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->activeDocument() != nullptr; }));
  const std::uint32_t documentId = frame->activeDocument()->id();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
  }));

  folder.write("app-2026-12-16.log", "");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* shown = frame->activeDocument();
    return shown != nullptr && shown->path() == folder.wide("app-2026-12-16.log");
  })) << toUtf8(frame->components().status_->statusText());
  ASSERT_EQ(frame->settings().monitoredSources.size(), 1u);
  EXPECT_EQ(frame->settings().monitoredSources[0].path, folder.wide("app-2026-12-16.log"));
  appendLine(folder.path("app-2026-12-16.log"), "DISK FULL on the new day\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }))
      << frame->components().alerts_->unreadAlertCount();
  expectOnlyTheMarkerNext("app-2026-12-16.log", 1);
}

// Dated rotation turned on for a tab's file reaches the monitored entry of that file, however the entry
// writes its path.
TEST_F(FrameMonitorSeriesRotationTest, ADatedRotationChoiceMadeInATabReachesTheMonitoredEntryOfItsFile) {
  folder.write("app-2026-12-15.log", "one\n");
  MonitoredSource source;
  source.path = utf8ToUtf16(folder.path() + "/./app-2026-12-15.log");
  start.settings.monitoredSources = {source};
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(folder.wide("app-2026-12-15.log"));
  frame->openFiles(open);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->activeDocument() != nullptr; }));
  frame->dispatchCommand(40797);  // this file: dated rotation On
  ASSERT_EQ(frame->settings().monitoredSources.size(), 1u);
  EXPECT_EQ(frame->settings().monitoredSources[0].series, SeriesMode::On);
}

}  // namespace
}  // namespace qv::app
