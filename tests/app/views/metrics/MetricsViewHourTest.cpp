// An hour of history in a Metrics View, a sample or more in every pixel column: a gap in the samples
// stays a gap, a lone sample between gaps is still shown, and a series of one value is a thin line;
// and the strokes written straight into the window's image land where their layer would put them.

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/views/metrics/CMetricsView.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"
#include "metrics/service/MetricService.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/window/WorkspaceViewHost.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kMinute = 60 * kTicksPerSecond;

// Reads nothing: the history is the test's own and no sampling pass adds to it.
class SilentQuery : public IMetricQuery {
 public:
  Status addCounter(std::uint32_t, const MetricDefinition&) override { return ok(); }
  void removeCounter(std::uint32_t) override {}
  void collect(std::vector<MetricReading>&) override {}
  CounterNames counterInfo(std::uint32_t) const override { return {}; }
};

class SilentProvider : public IMetricProvider {
 public:
  std::unique_ptr<IMetricQuery> createQuery() override { return std::make_unique<SilentQuery>(); }
  std::unique_ptr<IMetricCatalog> createCatalog() override { return nullptr; }
  Result<std::vector<ProcessEntry>> listProcesses() override { return std::vector<ProcessEntry>{}; }
  std::uint32_t processorCount() override { return 4; }
  std::u16string errorText(std::uint32_t) override { return {}; }
};

class MetricsViewHourTest : public ::testing::Test {
 protected:
  MetricsViewHourTest() : first_(1, false), second_(1, false) {
    workspace_ = std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{},
                                             std::make_shared<SilentProvider>());
    host_.workspacePtr = workspace_.get();
    MetricService& service = workspace_->metricService();
    service.setRetentionMinutes(60);
    SourceDescriptor source;
    source.kind = qv::DocumentKind::Metrics;
    source.metricSet.title = u"Hour";
    source.metricSet.metrics = {gappy_, flat_};
    source.metricSet.styles.setColor(gappy_.key, 0xFF0000);
    source.metricSet.styles.setColor(flat_.key, 0x00C000);
    auto opened = workspace_->attachSource(source, {});
    EXPECT_TRUE(opened.hasValue());
    viewId_ = opened ? opened->viewId : 0;
    start_ = service.now() - 60 * kMinute;
    for (std::int64_t second = 0; second <= 3600; ++second) {
      const std::int64_t time = start_ + second * kTicksPerSecond;
      // A sawtooth with no samples from minute 20 to 30, and one alone at minute 40 from 35 to 45.
      const bool inGap =
          (time > start_ + 20 * kMinute && time < start_ + 30 * kMinute) ||
          (time > start_ + 35 * kMinute && time < start_ + 45 * kMinute && time != start_ + 40 * kMinute);
      if (!inGap) append(gappy_, static_cast<double>(second % 60), time);
      append(flat_, 50, time);
    }
    workspace_->findView(viewId_)->metrics.span = 60 * kMinute;
    view_ = std::make_unique<CMetricsView>(host_);
    view_->resize(900, 400);
    view_->setViewId(viewId_);
    view_->show();
  }
  ~MetricsViewHourTest() override {
    view_.reset();
    workspace_.reset();
  }

  void append(const MetricDefinition& metric, double value, std::int64_t time) {
    MetricReading reading;
    reading.quality = MetricQuality::Valid;
    reading.value = value;
    ASSERT_TRUE(workspace_->metricService().appendReadingAt(metric.key, reading, time));
  }

  QImage grab() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage();
  }

  int xOf(std::int64_t minutes) const {
    const QRectF& plot = view_->plotRect();
    const double share = static_cast<double>(start_ + minutes * kMinute - view_->windowStart()) /
                         static_cast<double>(view_->windowEnd() - view_->windowStart());
    return static_cast<int>(plot.left() + share * plot.width());
  }

  // The rows of a pixel column whose pixel is the colour, as drawn without smoothing.
  std::vector<int> rowsOf(const QImage& image, int x, QRgb rgb) const {
    std::vector<int> rows;
    for (int y = 31; y < image.height() - 22; ++y)
      if ((image.pixel(x, y) & 0xFFFFFFu) == rgb) rows.push_back(y);
    return rows;
  }

  const MetricDefinition gappy_ = test::fakeMetric(u"% Processor Time", u"_Total");
  const MetricDefinition flat_ = test::fakeMetric(u"% Idle Time", u"_Total");
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
  test::WorkspaceViewHost host_;
  std::unique_ptr<CMetricsView> view_;
  std::uint32_t viewId_ = 0;
  std::int64_t start_ = 0;
};

TEST_F(MetricsViewHourTest, GapsStayOpenALoneSampleShowsAndOneValueIsAThinLine) {
  grab();  // lays the chart out
  const QImage image = grab();
  ASSERT_EQ(view_->lanes().size(), 2u);
  ASSERT_LT(view_->plotRect().width(), 3600) << "every pixel column holds samples";

  // The sawtooth is drawn on both sides of its gap and not across it.
  for (const std::int64_t minute : {5, 15, 35, 50})
    EXPECT_FALSE(rowsOf(image, xOf(minute), 0xFF0000).empty()) << minute;
  for (int x = xOf(20) + 3; x < xOf(30) - 2; ++x) EXPECT_TRUE(rowsOf(image, x, 0xFF0000).empty()) << x;
  // The lone sample is a dot at its minute, with nothing beside it.
  bool dot = false;
  for (int x = xOf(40) - 2; x <= xOf(40) + 2; ++x) dot = dot || !rowsOf(image, x, 0xFF0000).empty();
  EXPECT_TRUE(dot);
  for (const int x : {xOf(37), xOf(39) - 3, xOf(41) + 3, xOf(43)})
    EXPECT_TRUE(rowsOf(image, x, 0xFF0000).empty()) << x;

  // One value all the hour: the same one or two rows in every column.
  const std::vector<int> rows = rowsOf(image, xOf(22), 0x00C000);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.size(), 2u);
  for (int x = xOf(1); x < xOf(59); ++x) EXPECT_EQ(rowsOf(image, x, 0x00C000), rows) << x;
}

TEST_F(MetricsViewHourTest, StrokesWrittenInPlaceMatchTheLayerAtAnOffset) {
  grab();  // lays the chart out
  // Paused, so that both paints show the same window.
  MetricsViewState& state = workspace_->findView(viewId_)->metrics;
  state.live = false;
  state.end = view_->windowEnd();
  // Premultiplied pixels are written in place; the others get the strokes' layer drawn on them. Both
  // at an offset in their image, with the chart's strokes cut at its edge.
  const QPoint offset(7, 5);
  QImage inPlace(view_->viewport()->size() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
  QImage layered(inPlace.size(), QImage::Format_ARGB32);
  inPlace.fill(Qt::black);
  layered.fill(Qt::black);
  view_->viewport()->render(&inPlace, offset);
  view_->viewport()->render(&layered, offset);
  const QImage a = inPlace.convertToFormat(QImage::Format_RGB32);
  const QImage b = layered.convertToFormat(QImage::Format_RGB32);
  // A blend may round one step apart; a stroke moved or cut differently is a colour apart.
  int apart = 0;
  int red = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
          std::abs(qBlue(p) - qBlue(q)) > 1)
        ++apart;
      if ((p & 0xFFFFFFu) == 0xFF0000) ++red;
    }
  EXPECT_EQ(apart, 0);
  EXPECT_GT(red, 500);
  // Nothing of the chart lies outside its place.
  for (int x = 0; x < a.width(); ++x) EXPECT_EQ(a.pixel(x, 2), qRgb(0, 0, 0)) << x;
}

}  // namespace
}  // namespace qv::app
