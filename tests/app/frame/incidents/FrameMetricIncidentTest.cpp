// A counter alert that fires in the window starts an incident whose trigger is the samples that decided
// it: the Incidents tab's details chart them with the decision and the alert marked, and the trace says
// which condition held on which value.

#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "alerts/history/AlertHistory.h"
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
#include "incidents/report/EvaluationTraceText.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

TEST(FrameMetricIncidentTest, AMetricAlertsIncidentChartsTheSamplesThatFiredIt) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    // Held for 3 s, so that it fires once the incident store has opened in the background.
    AlertDefinition alert = test::memoryAlert(0);
    alert.condition.predicate.children.front().forMs = 3'000;
    ASSERT_TRUE(store.save(alert));
  }
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
  ASSERT_NE(frame, nullptr);
  frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return !listed.empty() && isFinishedState(listed.back().state);
  }));
  const OccurrenceSummary summary = store->summaries(IncidentQuery{}).summaries.back();
  EXPECT_EQ(summary.state, IncidentState::complete);

  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() >= 1; }));
  view->showIncident(summary.id);
  const std::u16string details = ui::fromQString(view->detailsBox()->toPlainText());
  EXPECT_NE(details.find(u"  decided on "), std::u16string::npos) << utf16ToUtf8(details);
  const std::size_t samples = details.find(u"TRIGGER SAMPLES");
  ASSERT_NE(samples, std::u16string::npos) << utf16ToUtf8(details);
  EXPECT_NE(details.find(u"     C1 Available memory: min ", samples), std::u16string::npos)
      << utf16ToUtf8(details);
  // The sparkline, then the alert's mark under it and its legend.
  EXPECT_NE(details.find_first_of(u"\u2581\u2582\u2583\u2584\u2585\u2586\u2587\u2588"), std::u16string::npos);
  const std::u16string mark = u"*A" + asciiToUtf16(std::to_string(summary.alertNumber));
  EXPECT_NE(details.find(u"       " + mark + u"    the occurrence of alert #"), std::u16string::npos)
      << utf16ToUtf8(details);

  // Enter on a metric incident acknowledges it; it has no record to open, only the status says so.
  view->list()->setFocus();
  QTest::keyClick(view->list(), Qt::Key_Return);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"A metric incident has no record to open: its samples are in the details (Open Evidence as Log "
            u"writes them out).");
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
  EXPECT_TRUE(store->find(summary.id)->acknowledged);

  const std::u16string trace = evaluationTraceReport(*store, summary.id);
  EXPECT_NE(trace.find(u"  proof: complete"), std::u16string::npos) << utf16ToUtf8(trace);
  const std::size_t condition = trace.find(u"  C1 ");
  ASSERT_NE(condition, std::u16string::npos) << utf16ToUtf8(trace);
  const std::u16string line = trace.substr(condition, trace.find(u"\r\n", condition) - condition);
  EXPECT_NE(line.find(u" - held, contributed"), std::u16string::npos) << utf16ToUtf8(line);
  EXPECT_NE(line.find(u": observed "), std::u16string::npos) << utf16ToUtf8(line);
  EXPECT_NE(trace.find(u"  samples of C1: "), std::u16string::npos);
}

// An alert whose condition holds at start-up fires before the incident store has opened: its occurrence
// waits for the store, and the event in the history gets its incident. The store's index is a pipe until
// the alert has fired, so the opening, which creates the index for writing, waits on it for as long as
// the test needs.
TEST(FrameMetricIncidentTest, AnAlertThatFiresWhileTheStoreOpensGetsItsIncident) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    ASSERT_TRUE(store.save(test::memoryAlert(0)));
  }
  std::filesystem::create_directories(folder.path("data/Incidents"));
  const std::string gate = folder.path("gate");
  const std::string index = folder.path("data/Incidents/index.jsonl");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  ASSERT_EQ(link(gate.c_str(), index.c_str()), 0);
  // A line the store cannot read makes it write its index anew, so that it no longer writes into the pipe.
  std::ofstream(folder.path("empty-index"), std::ios::binary) << "not an index line\n";
  // Whatever the checks find, the opening is let through before the window goes.
  struct Gate {
    std::string path;
    int reader = -1;
    void open() {
      if (reader < 0) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~Gate() {
      if (reader >= 0) ::close(reader);
    }
  } opener{gate};
  struct LetThrough {
    Gate& gate;
    ~LetThrough() { gate.open(); }
  };

  std::unique_ptr<CMainFrame> frame;
  LetThrough letThrough{opener};
  frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
  ASSERT_NE(frame, nullptr);
  frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return !frame->components().alerts_->alertHistory()->query({}).empty(); }));
  EXPECT_EQ(test::peerOf<IIncidentStores>(*frame).incidentService(), nullptr)
      << "the store opened before the alert fired";

  // A plain index takes the pipe's place, then the waiting opening is let through.
  ASSERT_EQ(std::rename(folder.path("empty-index").c_str(), index.c_str()), 0);
  opener.open();
  ASSERT_GE(opener.reader, 0);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return !listed.empty() && isFinishedState(listed.back().state);
  })) << "the alert that fired first has no incident";
  const OccurrenceSummary summary = store->summaries(IncidentQuery{}).summaries.back();
  EXPECT_EQ(summary.alertName, test::memoryAlert(0).name);
  EXPECT_EQ(summary.state, IncidentState::complete);
}

}  // namespace
}  // namespace qv::app
