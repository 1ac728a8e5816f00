// A main window and a linked window over one data folder, both showing a log an alert watches, while the
// log is rotated a hundred times with a matching line written right before each rotation: every line
// fires once, in the main window, and alerts.jsonl holds it once. The linked window keeps no alert
// history or incident store of its own and says that its METRICS list is collected by the main window.

#include <gtest/gtest.h>
#include <unistd.h>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "alerts/engine/AlertEngine.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/linkedwindows/LinkedWindowsComponent.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/problems/ProblemsComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr char16_t kLinkedAlertsScope[] = u"VarnekLinkedAlertsTest";
constexpr int kLinkedAlertRotations = 100;

class FrameLinkedAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    runtime.enter(folder.path("run"));
    start.productName = kLinkedAlertsScope;
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
    test::useTestDataFolder(start, folder);
    logPath = folder.write("app.log", "service started\n");
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
  }
  void TearDown() override {
    linked.reset();
    main.reset();
    if (coordinator) coordinator->stop();
    runtime.leave();
  }

  // The main window's session of the log.
  DocumentSession& mainSession() {
    return *main->workspace()->findEntryById(main->workspace()->activeView()->documentId);
  }

  void append(const std::string& text) { std::ofstream(logPath, std::ios::binary | std::ios::app) << text; }

  std::uint64_t firedInHistory() {
    main->components().alerts_->alertHistory()->waitIdle();
    std::ifstream in(folder.path("data/alerts.jsonl"), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::uint64_t count = 0;
    for (std::size_t at = text.find("\"count\":"); at != std::string::npos;
         at = text.find("\"count\":", at + 1))
      count += std::stoull(text.substr(at + 8));
    return count;
  }

  test::TempFolder folder;
  test::PrivateRuntime runtime;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> main;
  std::unique_ptr<CMainFrame> linked;
};

TEST_F(FrameLinkedAlertsTest, EveryLineBeforeARotationFiresOnceInTheMainWindowWithALinkedWindowOpen) {
  coordinator = std::make_unique<InstanceCoordinator>(kLinkedAlertsScope);
  ASSERT_EQ(coordinator->elect({}, 1000), ElectionResult::Primary);
  start.coordinator = coordinator.get();
  main = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(main->createWindow(QRect(0, 0, 900, 600)));
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths = {utf8ToUtf16(logPath)};
  main->openFiles(open);
  ASSERT_NE(main->workspace()->activeView(), nullptr);

  WindowStartRequest second = start;
  second.coordinator = nullptr;
  LinkedGroupRequest group;
  group.group = main->groupId();
  group.instance = std::u16string(32, u'd');
  group.parentPid = static_cast<std::uint32_t>(::getpid());
  second.linked = group;
  second.settings.metrics.watches = {
      MetricWatch{utf16ToUtf8(metricDefinitionJson(hostBasicsSet().metrics[0]))}};
  linked = std::make_unique<CMainFrame>(second);
  ASSERT_TRUE(linked->createWindow(QRect(0, 0, 900, 600)));
  linked->openFiles(open);
  ASSERT_NE(linked->workspace()->activeView(), nullptr);
  // Both windows through their start-up: the main window runs its alert on the log and keeps the
  // history and the incidents.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const AlertEngine* engine = main->components().alerts_->alertEngine();
    return engine != nullptr && engine->liveRuleCount() > 0 &&
           main->components().alerts_->alertHistory() != nullptr &&
           test::peerOf<IIncidentStores>(*main).incidentService() != nullptr;
  }));
  EXPECT_NE(main->components().alerts_->alertHistory(), nullptr);
  EXPECT_EQ(linked->components().alerts_->alertHistory(), nullptr);
  for (const Problem& problem : linked->components().problems_->problems().entries())
    EXPECT_EQ(problem.description.find(u"Alert incidents"), std::u16string::npos)
        << utf16ToUtf8(problem.description);
  linked->components().bottomPanel_->showToolView(u"metrics", false);
  ASSERT_NE(test::toolViewOf<CMetricsPanel>(*linked), nullptr);
  EXPECT_EQ(test::toolViewOf<CMetricsPanel>(*linked)->statusLine(),
            u"The main window collects this list - Open in Metrics View shows it here.");

  for (int i = 0; i < kLinkedAlertRotations; ++i) {
    append("ok " + std::to_string(i) + "\nDISK FULL " + std::to_string(i) + "\n");
    const std::uint64_t generation = mainSession().generation();
    const std::string rotated = logPath + "." + std::to_string(i);
    if (i % 3 == 1) {
      // Copy and truncate takes what was written after the size was last seen: that is waited for.
      const std::uint64_t size = std::filesystem::file_size(logPath);
      ASSERT_TRUE(test::waitForQtCondition([&] { return mainSession().size() >= size; })) << i;
      std::filesystem::copy_file(logPath, rotated);
      std::ofstream(logPath, std::ios::binary | std::ios::trunc).flush();
    } else {
      std::filesystem::rename(logPath, i % 3 == 0 ? rotated : rotated + ".gz");
      std::ofstream(logPath, std::ios::binary).flush();
      if (i % 3 == 2) std::filesystem::remove(rotated + ".gz");
    }
    ASSERT_TRUE(test::waitForQtCondition([&] { return mainSession().generation() > generation; })) << i;
  }
  // The last line is evaluated after everything written before it: a line counted twice shows by then.
  append("DISK FULL at the end\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return firedInHistory() >= kLinkedAlertRotations + 1; }))
      << firedInHistory();
  EXPECT_EQ(firedInHistory(), static_cast<std::uint64_t>(kLinkedAlertRotations + 1));
}

}  // namespace
}  // namespace qv::app
