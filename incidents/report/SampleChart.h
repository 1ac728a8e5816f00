#pragma once
// Text charts of metric samples for the incident details: a summary line, a sparkline of 60 block
// characters over the chart's span, and under it the marks of the trace's decisions and of the alert's
// activation with their legend. Lines begin with five spaces (legend lines with seven).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "incidents/model/AlertOccurrence.h"

namespace qv {

inline constexpr std::size_t kChartColumns = 60;

struct ChartMark {
  std::u16string label;  // "^" and a condition id, or the alert mark "*A" and the alert's number
  std::int64_t time = 0;

  friend bool operator==(const ChartMark&, const ChartMark&) = default;
};

struct Sparkline {
  std::u16string text;                        // 60 characters; empty when the span is empty
  std::size_t triggerColumn = kChartColumns;  // 60: the trigger is not in the span
};

// The chart's lines, each ending with CR LF.
std::u16string sampleChartText(const AlertOccurrence& occurrence, std::u16string_view label,
                               const MetricDefinition& metric, const std::vector<MetricSample>& samples,
                               std::int64_t first, std::int64_t last, const std::vector<ChartMark>& marks);
Sparkline sparkline(const std::vector<MetricSample>& samples, std::int64_t first, std::int64_t last,
                    std::int64_t trigger);
// The contributing conditions of the trace (metric ones only of this metric) and the alert's mark.
std::vector<ChartMark> chartMarks(const AlertOccurrence& occurrence, std::u16string_view metricKey);
// Labels placed at their columns, a label that would touch another going one line down.
std::vector<std::u16string> markLines(std::int64_t first, std::int64_t last,
                                      const std::vector<ChartMark>& marks);
std::vector<std::u16string> chartLegendText(const AlertOccurrence& occurrence,
                                            const std::vector<ChartMark>& marks, std::int64_t first,
                                            std::int64_t last);

// "*A" and the alert's number.
std::u16string alertMarkOf(const AlertOccurrence& occurrence);

}  // namespace qv
