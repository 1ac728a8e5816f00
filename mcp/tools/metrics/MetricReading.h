#pragma once
// The pieces the metric reading tools share: the interval an AI client asks about, the gaps of a
// series' samples, and the blocks that describe a collected metric.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/args/ToolArguments.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "metrics/series/MetricSample.h"

namespace qv {
class Workspace;
class SeriesStyles;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

// 100-ns ticks UTC, start <= end, at most 24 hours apart.
struct MetricInterval {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// "unavailable" without a window: metrics are collected by the window.
std::optional<ToolOutcome> metricsUnavailable(const Workspace* workspace);
// "from" (and "to"), "lastSeconds" (default 300) or "around"; nothing with the message when wrong.
Checked<MetricInterval> readMetricInterval(const Arguments& arguments, std::int64_t now);
// A date-time text as UTC ticks; a wall-clock time is this machine's.
Checked<std::int64_t> readTimeArgument(const JsonNode* node, std::string_view name);
// The member as {utc, local}.
void writeLocalTime(JsonOut& out, std::string_view name, std::int64_t ticks);
void writeMetricInterval(JsonOut& out, const MetricInterval& interval);
// The open Metrics Views that hold a metric, as "Metrics: " and the view's name, and the display
// entries of the first of them (none when no view holds it).
struct MetricsViewsShowing {
  std::vector<std::u16string> views;
  const SeriesStyles* display = nullptr;
};
MetricsViewsShowing metricsViewsShowing(Workspace& workspace, const MetricSeriesInfo& series);
// The identity and state members of a collected metric.
void writeMetricState(JsonOut& out, Workspace& workspace, const MetricSeriesInfo& series,
                      const InvestigationEnvironment& environment);
// One object of statistics over the interval.
void writeMetricStatistics(JsonOut& out, Workspace& workspace, const MetricSeriesInfo& series,
                           const MetricInterval& interval, const InvestigationEnvironment& environment);
// The series "metricId" names, or nothing with the refusal in `outcome`.
std::optional<MetricSeriesInfo> findMetricArgument(const Arguments& arguments, Workspace& workspace,
                                                   ToolOutcome& outcome);

}  // namespace qv::mcp::detail
