// An alert on a performance counter in the window: the counter is collected from the start, the first
// decision that holds fires the alert once, and the event reaches the history and the status text.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "alerts/history/AlertHistory.h"
#include "alerts/metrics/AlertEvaluator.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

using test::memoryAlert;

// Follows one alert from its saved definition to its traces in the window. The definition store,
// the frame and the final file read meet in one temporary folder, so the definition has to be
// saved before the frame is constructed on that folder. The evaluator's decision is then followed
// through the unread count and the status text, and last into the history file.
TEST(FrameMetricAlertsTest, ACounterAlertThatHoldsFiresOnceIntoTheHistory) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  std::uint32_t number = 0;
  {
    // The store's scope closes before the frame starts on the same folder. Only the number read
    // back after saving leaves it, and the evaluator is asked about the alert by that number.
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    ASSERT_TRUE(store.save(memoryAlert(0)));
    ASSERT_EQ(store.definitions().size(), 1u);
    number = store.definitions()[0].number;
  }
  CMainFrame frame(start);
  ASSERT_TRUE(frame.createWindow(QRect(0, 0, 900, 600)));
  // The sink accepts each request and is in place before the wait in which the alert is expected
  // to fire.
  frame.components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
  ASSERT_NE(frame.components().monitoring_->alertEvaluator(), nullptr);
  EXPECT_TRUE(frame.components().monitoring_->alertEvaluator()->collects(number));

  ASSERT_TRUE(test::waitForQtCondition([&] { return frame.components().alerts_->unreadAlertCount() == 1; }));
  EXPECT_EQ(frame.components().status_->statusText(), u"Alert: Memory left \u2014 Available memory");
  ASSERT_EQ(frame.components().monitoring_->alertEvaluator()->statuses().size(), 1u);
  EXPECT_EQ(frame.components().monitoring_->alertEvaluator()->statuses()[0].result, kConditionTrue);

  // Later samples that still hold fire nothing more.
  const std::int64_t decided = frame.components().monitoring_->alertEvaluator()->statuses()[0].time;
  // A later time on the status shows that another decision was made. Without this wait, a count of
  // one could just mean that no second sample had come yet.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame.components().monitoring_->alertEvaluator()->statuses()[0].time > decided; }));
  EXPECT_EQ(frame.components().alerts_->unreadAlertCount(), 1u);

  // The history has to be idle before its file is read, or the entry could still be on its way to
  // disk.
  frame.components().alerts_->alertHistory()->waitIdle();
  std::ifstream in(folder.path("data/alerts.jsonl"), std::ios::binary);
  const std::string history{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(history.find("Memory left"), std::string::npos) << history;
  EXPECT_NE(history.find("observed"), std::string::npos) << history;
}

}  // namespace
}  // namespace qv::app
