// The paint of a Metrics View of 16 lanes over an hour of samples (one a second per series, 3,601 a
// series), into a 1600 x 900 image on the offscreen platform; the goal is under 8 ms a frame. The
// history is stored with given times, so the bench needs no hour of waiting; the provider reads
// nothing, so no sampling pass adds to it meanwhile. A second case shows the same view with a cursor
// and a selected range, which add the statistics and the range fill of every lane. A third adds a
// sample to every series before each paint, as a live chart has one each second: the newest values,
// the statistics and the window all move, so every paint is of a fresh frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/views/metrics/CMetricsView.h"
#include "bench/support/SilentMetricProvider.h"
#include "core/base/Format.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/service/MetricService.h"
#include "tests/support/window/WorkspaceViewHost.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace {

constexpr int kSeries = 16;
constexpr std::int64_t kHourSamples = 3601;
constexpr std::int64_t kHourTicks = 3600 * qv::kTicksPerSecond;

using qv::bench::SilentProvider;

// Processors, memory, disks and the network, as a Host Basics view grown to 16 lanes would show them.
std::vector<qv::MetricDefinition> sixteenMetrics() {
  const char16_t* const kinds[][3] = {
      {u"Processor", u"% Processor Time", u"_Total"},
      {u"Memory", u"Available Bytes", u""},
      {u"PhysicalDisk", u"Disk Read Bytes/sec", u"_Total"},
      {u"System", u"Context Switches/sec", u""},
  };
  std::vector<qv::MetricDefinition> metrics;
  for (int i = 0; i < kSeries; ++i) {
    const auto& kind = kinds[i % 4];
    metrics.push_back(
        qv::makeMetricDefinition(kind[0], kind[1], i < 4 ? std::u16string(kind[2]) : qv::format(u"{}", i)));
  }
  return metrics;
}

class PaintBenchView {
 public:
  PaintBenchView() : first_(1, false), second_(1, false) {
    workspace_ = std::make_unique<qv::Workspace>(settings_, first_, second_, qv::Workspace::Callbacks{},
                                                 std::make_shared<SilentProvider>());
    host_.workspacePtr = workspace_.get();
    qv::MetricService& service = workspace_->metricService();
    service.setRetentionMinutes(60);
    qv::SourceDescriptor source;
    source.kind = qv::DocumentKind::Metrics;
    source.metricSet.title = u"Sixteen lanes";
    source.metricSet.metrics = sixteenMetrics();
    auto opened = workspace_->attachSource(source, {});
    if (!opened) std::abort();
    viewId_ = opened->viewId;
    // A random walk per series with noise, so that most pixel columns hold a min-max stroke.
    std::mt19937 random(7);
    std::normal_distribution<double> step(0, 1);
    const std::int64_t start = service.now() - kHourTicks;
    stored_ = 0;
    for (const qv::MetricDefinition& metric : source.metricSet.metrics) {
      keys_.push_back(metric.key);
      double level = 50;
      for (std::int64_t i = 0; i < kHourSamples; ++i) {
        level = std::clamp(level + step(random) * 3, 0.0, 100.0);
        qv::MetricReading reading;
        reading.quality = qv::MetricQuality::Valid;
        reading.value = level * (metric.unit == qv::MetricUnit::Bytes ? 1e7 : 1);
        if (service.appendReadingAt(metric.key, reading, start + i * qv::kTicksPerSecond)) ++stored_;
      }
    }
    workspace_->findView(viewId_)->metrics.span = kHourTicks;
    view_ = std::make_unique<qv::app::CMetricsView>(host_);
    view_->resize(1600, 900);
    view_->setViewId(viewId_);
    view_->show();
    QApplication::processEvents();
    image_ = QImage(view_->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  }
  ~PaintBenchView() {
    view_.reset();
    workspace_.reset();
  }

  void paint() {
    view_->viewport()->render(&image_);
    benchmark::DoNotOptimize(image_.constBits());
  }
  qv::MetricsViewState& state() { return workspace_->findView(viewId_)->metrics; }
  // A new sample in every series, at the present.
  void appendFresh(double value) {
    qv::MetricService& service = workspace_->metricService();
    qv::MetricReading reading;
    reading.quality = qv::MetricQuality::Valid;
    reading.value = value;
    const std::int64_t now = service.now();
    for (const std::u16string& key : keys_) service.appendReadingAt(key, reading, now);
  }
  qv::app::CMetricsView& view() { return *view_; }
  std::int64_t stored() const { return stored_; }

 private:
  qv::Settings settings_;
  qv::TaskExecutor first_;
  qv::TaskExecutor second_;
  std::unique_ptr<qv::Workspace> workspace_;
  qv::test::WorkspaceViewHost host_;
  std::unique_ptr<qv::app::CMetricsView> view_;
  std::uint32_t viewId_ = 0;
  std::int64_t stored_ = 0;
  std::vector<std::u16string> keys_;
  QImage image_;
};

void reportView(benchmark::State& state, PaintBenchView& bench) {
  state.counters["lanes"] = static_cast<double>(bench.view().lanes().size());
  state.counters["samples"] = static_cast<double>(bench.stored());
}

void BM_MetricsViewPaint16LanesHour(benchmark::State& state) {
  PaintBenchView bench;
  bench.paint();
  for (auto _ : state) bench.paint();
  reportView(state, bench);
}
BENCHMARK(BM_MetricsViewPaint16LanesHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MetricsViewPaint16LanesHourWithRange(benchmark::State& state) {
  PaintBenchView bench;
  const std::int64_t end = bench.view().windowEnd();
  bench.paint();
  bench.state().cursor = end - kHourTicks / 2;
  bench.state().range = std::make_pair(end - kHourTicks / 3, end - kHourTicks / 6);
  bench.state().selected = 3;
  for (auto _ : state) bench.paint();
  reportView(state, bench);
}
BENCHMARK(BM_MetricsViewPaint16LanesHourWithRange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MetricsViewPaint16LanesHourLive(benchmark::State& state) {
  PaintBenchView bench;
  bench.paint();
  double value = 0;
  for (auto _ : state) {
    bench.appendFresh(value);
    value = value > 90 ? 0 : value + 7.5;
    bench.paint();
  }
  reportView(state, bench);
}
BENCHMARK(BM_MetricsViewPaint16LanesHourLive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
