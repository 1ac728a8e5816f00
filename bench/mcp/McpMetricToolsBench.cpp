// varnek_get_metric_history over an hour of 16 counters (one sample a second, 3,601 a series), the
// question an AI client asks of a busy Metrics View; the goal is under 50 ms a call. The history is
// stored with given times, so the bench needs no hour of waiting; the provider reads nothing, so no
// sampling pass adds to it meanwhile. Each call reads one series' hour and pages 2,000 samples of it,
// with its gaps; the second case asks for the summary of all 16 over the same hour.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/SilentMetricProvider.h"
#include "core/base/Format.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/handlers/ToolHandlers.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/service/MetricService.h"
#include "workspace/model/Workspace.h"

namespace {

constexpr int kSeries = 16;
constexpr std::int64_t kHourSamples = 3601;
constexpr std::int64_t kHourTicks = 3600 * qv::kTicksPerSecond;

using qv::bench::SilentProvider;

class HourOfMetrics {
 public:
  HourOfMetrics() : first_(1, false), second_(1, false) {
    workspace_ = std::make_unique<qv::Workspace>(settings_, first_, second_, qv::Workspace::Callbacks{},
                                                 std::make_shared<SilentProvider>());
    qv::MetricService& service = workspace_->metricService();
    service.setRetentionMinutes(60);
    qv::SourceDescriptor source;
    source.kind = qv::DocumentKind::Metrics;
    source.metricSet.title = u"Sixteen lanes";
    for (int i = 0; i < kSeries; ++i)
      source.metricSet.metrics.push_back(
          qv::makeMetricDefinition(u"Processor", u"% Processor Time", qv::format(u"{}", i)));
    if (!workspace_->attachSource(source, {})) std::abort();
    end_ = service.now();
    start_ = end_ - kHourTicks;
    for (const qv::MetricDefinition& metric : source.metricSet.metrics) {
      std::string key;  // as the content of a JSON string
      for (const char c : qv::toUtf8(metric.key))
        key += c == '\\' || c == '"' ? std::string{'\\', c} : std::string(1, c);
      keys_.push_back(std::move(key));
      for (std::int64_t i = 0; i < kHourSamples; ++i) {
        qv::MetricReading reading;
        reading.quality = i % 900 == 0 ? qv::MetricQuality::WarmingUp : qv::MetricQuality::Valid;
        reading.value = static_cast<double>(i % 100);
        if (!service.appendReadingAt(metric.key, reading, start_ + i * qv::kTicksPerSecond)) std::abort();
      }
    }
    environment_.windowAvailable = true;
  }
  ~HourOfMetrics() { workspace_.reset(); }

  std::string interval() const {
    return "\"from\":\"" + qv::toUtf8(qv::formatIsoUtcMillis(start_)) + "\",\"to\":\"" +
           qv::toUtf8(qv::formatIsoUtcMillis(end_)) + "\"";
  }
  const std::vector<std::string>& keys() const { return keys_; }
  qv::mcp::ToolOutcome call(std::string_view tool, const std::string& arguments) {
    return qv::mcp::detail::callHandler(tool, arguments, environment_, workspace_.get()).outcome;
  }

 private:
  qv::Settings settings_;
  qv::TaskExecutor first_;
  qv::TaskExecutor second_;
  std::unique_ptr<qv::Workspace> workspace_;
  qv::mcp::InvestigationEnvironment environment_;
  std::vector<std::string> keys_;
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
};

HourOfMetrics& hour() {
  static HourOfMetrics* shared = new HourOfMetrics();
  return *shared;
}

void BM_MetricHistoryOfAnHour(benchmark::State& state) {
  HourOfMetrics& metrics = hour();
  std::size_t series = 0;
  for (auto _ : state) {
    const std::string arguments = "{\"metricId\":\"" + metrics.keys()[series++ % kSeries] + "\"," +
                                  metrics.interval() + ",\"maxSamples\":2000}";
    qv::mcp::ToolOutcome outcome = metrics.call("varnek_get_metric_history", arguments);
    if (outcome.isError()) state.SkipWithError("the history was refused");
    benchmark::DoNotOptimize(outcome.answer.data());
  }
}
BENCHMARK(BM_MetricHistoryOfAnHour)->Unit(benchmark::kMillisecond);

void BM_MetricSummaryOfSixteen(benchmark::State& state) {
  HourOfMetrics& metrics = hour();
  for (auto _ : state) {
    qv::mcp::ToolOutcome outcome = metrics.call("varnek_get_metric_summary", "{" + metrics.interval() + "}");
    if (outcome.isError()) state.SkipWithError("the summary was refused");
    benchmark::DoNotOptimize(outcome.answer.data());
  }
}
BENCHMARK(BM_MetricSummaryOfSixteen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
