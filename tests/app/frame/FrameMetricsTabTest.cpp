// A metrics tab outlives the window: the next main window restores it from workspace.json with its
// chart state and paints its chart in the tab's pane, repainting as samples arrive.

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "app/frame/CMainFrame.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "support/FrameTestPaths.h"
#include "support/QtWaitFor.h"
#include "support/TempFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Serves tests that start one main window after another over the same data folder. The coordinator
// belongs to the fixture and the windows are locals of the test, so the raw pointer in `start`
// stays valid for as long as a window lives.
class FrameMetricsTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    ::chmod(folder.path("run").c_str(), 0700);
    // A scope and run folder of its own keep the test apart from other running instances. The
    // folder is created above, before the coordinator is given its path.
    coordinator = std::make_unique<InstanceCoordinator>(u"VarnekMetricsTabTest",
                                                        Result<std::u16string>(folder.wide("run")));
    start.coordinator = coordinator.get();
    test::useTestDataFolder(start, folder);
  }

  std::unique_ptr<CMainFrame> startMainWindow() {
    auto frame = std::make_unique<CMainFrame>(start);
    EXPECT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    // Returning earlier would let a test look for restored tabs too soon, or attach a tab while
    // the restore is still to come.
    EXPECT_TRUE(test::waitForQtCondition([&] { return frame->sessionRestoreAttempted(); }));
    return frame;
  }

  static MetricDefinition processorTime() {
    MetricDefinition metric;
    metric.object = u"Processor";
    metric.counter = u"% Processor Time";
    metric.instance = u"_Total";
    metric.name = u"CPU";
    metric.unit = MetricUnit::Percent;
    // Computed last, since the identity is derived from the metric as filled in above.
    metric.key = instanceIdentity(metric);
    return metric;
  }

  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
};

TEST_F(FrameMetricsTabTest, AMetricsTabIsRestoredWithItsStateAndPainted) {
  const MetricDefinition cpu = processorTime();
  {
    // The inner block destroys this window before the second one starts, so the tab can reach that
    // one only through the saved workspace.
    auto frame = startMainWindow();
    SourceDescriptor source;
    source.kind = qv::DocumentKind::Metrics;
    source.metricSet.title = u"Machine";
    source.metricSet.metrics = {cpu};
    auto opened = frame->workspace()->attachSource(source, {});
    ASSERT_TRUE(opened.hasValue());
    // A reference into the live view, not a copy: the two assignments change the state that
    // saveWorkspace() then writes.
    MetricsViewState& state = frame->workspace()->findView(opened->viewId)->metrics;
    state.span = 600'000'000;
    state.selected = 0;
    frame->saveWorkspace();
  }

  auto frame = startMainWindow();
  frame->show();
  Workspace& workspace = *frame->workspace();
  const ViewState* view = workspace.activeView();
  ASSERT_NE(view, nullptr);
  const MetricsDocument* document = workspace.documentById(view->documentId);
  ASSERT_NE(document, nullptr) << "the restored tab is a metrics tab";
  ASSERT_EQ(document->metrics().size(), 1u);
  EXPECT_EQ(document->metrics().front().key, cpu.key);
  EXPECT_EQ(view->metrics.span, 600'000'000);
  // Compared with an optional holding 0, so a selection lost on the way, an empty optional, would
  // fail although the index is zero.
  EXPECT_EQ(view->metrics.selected, std::optional<std::uint64_t>(0));

  CMetricsView* chart = frame->workspaceView()->metricsViewOf(workspace.activePaneId());
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->viewId(), view->viewId);
  EXPECT_TRUE(chart->isVisible());
  // New samples reach the chart through the frame's metrics message.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // Fetched anew on each turn, because samples keep arriving while the test waits. Two samples
    // are the least that a line can join.
    const auto series = workspace.metricService().series(cpu.key);
    return series && series->sampleCount >= 2 && !chart->lanes().empty();
  }));
  const QImage image = chart->viewport()->grab().toImage();
  // One metric in the set gives one lane.
  EXPECT_EQ(chart->lanes().size(), 1u);
  EXPECT_GT(chart->plotRect().width(), 0);
  EXPECT_FALSE(image.isNull());
}

}  // namespace
}  // namespace qv::app
