// The metrics chart over a workspace's metrics document with a fake counter provider: series drawn in
// their colours, a live chart following new samples, hidden series left out, and the mouse and keys.

#include "app/views/metrics/CMetricsView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/views/logview/IViewHost.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/window/QtWaitFor.h"
#include "support/window/WorkspaceViewHost.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kChartRed = 0xFF0000;
constexpr std::uint32_t kChartGreen = 0x00C000;

using MetricsChartHost = test::WorkspaceViewHost;

class CMetricsViewTest : public ::testing::Test {
 protected:
  CMetricsViewTest() : first_(1, false), second_(1, false) {
    workspace_ = std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{}, provider_);
    host_.workspacePtr = workspace_.get();
    SourceDescriptor source;
    source.kind = qv::DocumentKind::Metrics;
    source.metricSet.title = u"Host";
    source.metricSet.metrics = {cpu_, memory_};
    source.metricSet.styles.setColor(cpu_.key, kChartRed);
    source.metricSet.styles.setColor(memory_.key, kChartGreen);
    auto opened = workspace_->attachSource(source, {});
    EXPECT_TRUE(opened.hasValue());
    viewId_ = opened ? opened->viewId : 0;
    // Thirty seconds across the chart: a second is many pixels wide.
    state().span = 300'000'000;
    view_ = std::make_unique<CMetricsView>(host_);
    view_->resize(800, 400);
    view_->setViewId(viewId_);
    view_->show();
  }
  ~CMetricsViewTest() override {
    view_.reset();
    workspace_.reset();
  }

  MetricsViewState& state() { return workspace_->findView(viewId_)->metrics; }

  bool waitForSamples(std::uint64_t count) {
    return test::waitForQtCondition([&] {
      const auto series = workspace_->metricService().series(cpu_.key);
      return series && series->sampleCount >= count;
    });
  }

  std::int64_t newestTime() {
    const auto series = workspace_->metricService().series(cpu_.key);
    return series && series->newest ? series->newest->time : 0;
  }

  // Where the view puts a time on its x axis.
  int xOf(std::int64_t time) const {
    const QRectF& plot = view_->plotRect();
    const double share = static_cast<double>(time - view_->windowStart()) /
                         static_cast<double>(view_->windowEnd() - view_->windowStart());
    return static_cast<int>(plot.left() + share * plot.width());
  }

  QImage grab() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage();
  }

  // The rightmost column of the plot with a pixel of the colour, or -1. Lines are antialiased and one
  // on a half pixel is blended with the background: a pixel counts where the colour's own channel
  // stands above the other two, as no grid, text or background pixel does.
  int rightmostOf(const QImage& image, std::uint32_t rgb) const {
    const QColor wanted = QColor::fromRgb(rgb);
    const auto near = [&wanted](const QColor& c) {
      const std::array<int, 3> want{wanted.red(), wanted.green(), wanted.blue()};
      const std::array<int, 3> have{c.red(), c.green(), c.blue()};
      const auto top = static_cast<std::size_t>(std::max_element(want.begin(), want.end()) - want.begin());
      for (std::size_t i = 0; i < 3; ++i)
        if (i != top && have[top] - have[i] <= 60) return false;
      return true;
    };
    for (int x = image.width() - 1; x >= static_cast<int>(view_->plotRect().left()); --x)
      for (int y = 31; y < image.height() - 22; ++y)
        if (near(image.pixelColor(x, y))) return x;
    return -1;
  }

  const MetricDefinition cpu_ = test::fakeMetric(u"% Processor Time", u"_Total");
  const MetricDefinition memory_ = test::fakeMetric(u"Available Bytes");
  std::shared_ptr<test::FakeMetricProvider> provider_ = std::make_shared<test::FakeMetricProvider>();
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
  MetricsChartHost host_;
  std::unique_ptr<CMetricsView> view_;
  std::uint32_t viewId_ = 0;
};

TEST_F(CMetricsViewTest, SeriesAreDrawnInTheirColoursAndALiveChartFollowsNewSamples) {
  ASSERT_TRUE(waitForSamples(2));
  const QImage first = grab();
  ASSERT_EQ(view_->lanes().size(), 2u);
  EXPECT_GT(view_->plotRect().width(), 0);
  const int redEdge = rightmostOf(first, kChartRed);
  EXPECT_GE(redEdge, 0) << "the first series is drawn in the plot";
  EXPECT_GE(rightmostOf(first, kChartGreen), 0);
  const std::int64_t firstEnd = view_->windowEnd();

  ASSERT_TRUE(waitForSamples(5));
  // Samples come on a worker: the line ends between the newest sample before the paint and after it.
  const std::int64_t newestBefore = newestTime();
  const QImage later = grab();
  const std::int64_t newestAfter = newestTime();
  EXPECT_GT(view_->windowEnd(), firstEnd);
  const int laterEdge = rightmostOf(later, kChartRed);
  EXPECT_GE(laterEdge, xOf(newestBefore) - 3)
      << "the line reaches the newest sample: it moved with the present";
  EXPECT_LE(laterEdge, xOf(newestAfter) + 3);
  EXPECT_NE(later, first);
}

TEST_F(CMetricsViewTest, AHiddenSeriesIsNotDrawnAndEveryHiddenSaysSo) {
  ASSERT_TRUE(waitForSamples(2));
  state().hidden = {memory_.key};
  const QImage image = grab();
  ASSERT_EQ(view_->lanes().size(), 1u);
  EXPECT_GE(rightmostOf(image, kChartRed), 0);
  EXPECT_EQ(rightmostOf(image, kChartGreen), -1);
  state().hidden = {memory_.key, cpu_.key};
  const QImage none = grab();
  EXPECT_TRUE(view_->lanes().empty());
  EXPECT_EQ(rightmostOf(none, kChartRed), -1);
}

TEST_F(CMetricsViewTest, ClicksDragsAndKeysChangeTheSavedState) {
  ASSERT_TRUE(waitForSamples(2));
  grab();
  const QRectF plot = view_->plotRect();
  const QPoint inPlot(static_cast<int>(plot.center().x()),
                      static_cast<int>(view_->lanes()[1].rect.center().y()));
  // A press and release without moving is a click: cursor set, second lane's series selected.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, inPlot);
  EXPECT_TRUE(state().cursor.has_value());
  EXPECT_EQ(state().selected, std::optional<std::uint64_t>(1));
  EXPECT_TRUE(state().live);
  // A drag of a live view pauses it at the shown end and sets a range in place of the cursor.
  grab();
  const std::int64_t shownEnd = view_->windowEnd();
  QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, inPlot);
  QTest::mouseMove(view_->viewport(), inPlot + QPoint(2, 0));
  EXPECT_FALSE(state().range.has_value()) << "shorter than 4 DIP is still a click";
  QTest::mouseMove(view_->viewport(), inPlot + QPoint(80, 0));
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, inPlot + QPoint(80, 0));
  ASSERT_TRUE(state().range.has_value());
  EXPECT_LT(state().range->first, state().range->second);
  EXPECT_FALSE(state().cursor.has_value());
  EXPECT_FALSE(state().live);
  // Paused at the end of the chart as last shown (a repaint may have come in between).
  EXPECT_GE(state().end, shownEnd);
  EXPECT_EQ(metricTimeWindow(state(), workspace_->metricService().now()).end, state().end);
  EXPECT_TRUE(view_->searchWindow().has_value());

  view_->setFocus();
  QTest::keyClick(view_.get(), Qt::Key_Escape);
  EXPECT_FALSE(state().range.has_value());
  EXPECT_FALSE(view_->searchWindow().has_value());
  QTest::keyClick(view_.get(), Qt::Key_End);
  EXPECT_TRUE(state().live);
  state().selected.reset();
  QTest::keyClick(view_.get(), Qt::Key_Down);
  EXPECT_EQ(state().selected, std::optional<std::uint64_t>(1));
  QTest::keyClick(view_.get(), Qt::Key_Up);
  QTest::keyClick(view_.get(), Qt::Key_Up);
  EXPECT_EQ(state().selected, std::optional<std::uint64_t>(0));
  QTest::keyClick(view_.get(), Qt::Key_Minus);
  EXPECT_EQ(state().span, 600'000'000);
  QTest::keyClick(view_.get(), Qt::Key_Space);
  EXPECT_FALSE(state().live);
  EXPECT_GT(host_.stateChanges, 0);
}

TEST_F(CMetricsViewTest, HeaderButtonsToggleLiveAndSetTheSpan) {
  grab();
  const auto& buttons = view_->headerButtons();
  ASSERT_EQ(buttons.size(), 7u);
  EXPECT_EQ(buttons[0].command, CMetricsView::kLiveCommand);
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, buttons[0].rect.center().toPoint());
  EXPECT_FALSE(state().live);
  grab();
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->headerButtons()[6].rect.center().toPoint());
  EXPECT_EQ(state().span, 36'000'000'000);
}

TEST_F(CMetricsViewTest, AViewWithoutDocumentDrawsNoChartAndIgnoresKeys) {
  view_->setViewId(999);
  EXPECT_TRUE(view_->repaintTimerRunning());
  grab();
  EXPECT_TRUE(view_->lanes().empty());
  EXPECT_TRUE(view_->headerButtons().empty());
  QTest::keyClick(view_.get(), Qt::Key_Space);
  EXPECT_EQ(host_.stateChanges, 0);
  view_->setViewId(0);
  EXPECT_FALSE(view_->repaintTimerRunning());
}

TEST_F(CMetricsViewTest, KeyboardContextMenuOpensBesideTheCornerAndKeepsTheSelection) {
  state().selected = 1;
  grab();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
  QApplication::sendEvent(view_->viewport(), &event);
  ASSERT_TRUE(host_.menuAt.has_value());
  EXPECT_EQ(*host_.menuAt, view_->viewport()->mapToGlobal(QPoint(24, 24)));
  EXPECT_EQ(state().selected, std::optional<std::uint64_t>(1));
}

}  // namespace
}  // namespace qv::app
