/*
 * Turns metric samples and an occurrence's trace into fixed-width text. A caller gets the marks
 * from chartMarks and hands them with samples and a span to sampleChartText, which prints a
 * summary, the sparkline, the mark lines and the legend. Sparkline and marks both take their
 * column from columnOf, so a mark stands under the samples of its moment. Nothing is kept between
 * calls. The span includes both ends, and one with first >= last yields no sparkline and no mark
 * lines.
 */
#include "incidents/report/SampleChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/Format.h"
#include "core/time/LocalTime.h"
#include "search/describe/MetricValueText.h"

namespace qv {
namespace {

constexpr std::u16string_view kChartIndent = u"     ";

// A time of 0 means that none was recorded and is shown as "-", not as a date.
std::u16string chartLocalTime(std::int64_t ticks) {
  return ticks == 0 ? std::u16string(u"-") : formatLocalTime(ticks, true, true);
}

bool insideSpan(std::int64_t time, std::int64_t first, std::int64_t last) {
  return first <= time && time <= last;
}

// Needs first < last, which the callers check before. The + 1 counts the last tick as part of the
// span: with 0 to 119, time 119 gives 119 * 60 / 120 = 59, the last column, where dividing by 119
// would give 60.
std::size_t columnOf(std::int64_t time, std::int64_t first, std::int64_t last) {
  const std::int64_t column = (time - first) * static_cast<std::int64_t>(kChartColumns) / (last - first + 1);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(column, 0, kChartColumns - 1));
}

bool isValidSample(const MetricSample& sample) {
  return sample.quality == MetricQuality::Valid;
}

}  // namespace

std::u16string alertMarkOf(const AlertOccurrence& occurrence) {
  return format(u"*A{}", occurrence.alertNumber);
}

// Averages the valid samples of each column, then scales the averages between the lowest and the
// highest of them. A single outlier is therefore softened by its neighbours in the same column,
// and the bars need not reach the summary's min and max.
Sparkline sparkline(const std::vector<MetricSample>& samples, std::int64_t first, std::int64_t last,
                    std::int64_t trigger) {
  Sparkline line;
  if (first >= last) return line;
  std::vector<double> sums(kChartColumns, 0);
  std::vector<std::uint32_t> counts(kChartColumns, 0);
  for (const MetricSample& sample : samples) {
    if (!isValidSample(sample) || !insideSpan(sample.time, first, last)) continue;
    const std::size_t column = columnOf(sample.time, first, last);
    sums[column] += sample.value;
    ++counts[column];
  }
  // Starting from the infinities lets the first filled column set both limits; with no filled
  // column, least stays above greatest and is not used.
  double least = std::numeric_limits<double>::infinity();
  double greatest = -std::numeric_limits<double>::infinity();
  for (std::size_t column = 0; column < kChartColumns; ++column) {
    if (counts[column] == 0) continue;
    sums[column] /= counts[column];
    least = std::min(least, sums[column]);
    greatest = std::max(greatest, sums[column]);
  }
  // Columns without a sample keep the middle dot, so a gap does not look like a low value.
  line.text.assign(kChartColumns, u'\u00B7');
  for (std::size_t column = 0; column < kChartColumns; ++column) {
    if (counts[column] == 0) continue;
    if (least < greatest) {
      // Rounds to one of eight block heights. Averages 10, 15 and 20 give 0.5, 4.0 and 7.5, so
      // levels 0, 4 and 7, the last being the full block U+2588.
      const double scaled = (sums[column] - least) / (greatest - least) * 7 + 0.5;
      const int level = std::clamp(static_cast<int>(scaled), 0, 7);
      line.text[column] = static_cast<char16_t>(0x2581 + level);
    } else {
      // All averages are equal, so scaling would divide by zero; a half-height bar shows a flat
      // line.
      line.text[column] = u'\u2584';
    }
  }
  if (insideSpan(trigger, first, last)) line.triggerColumn = columnOf(trigger, first, last);
  return line;
}

// Without a trace there are no marks at all, not even the alert's; sampleChartText then falls back
// to its plain trigger line.
std::vector<ChartMark> chartMarks(const AlertOccurrence& occurrence, std::u16string_view metricKey) {
  std::vector<ChartMark> marks;
  if (!occurrence.trace) return marks;
  const AlertEvaluationTrace& trace = *occurrence.trace;
  for (const TraceCondition& condition : trace.conditions) {
    // The all and any groups only combine other conditions, so they get no mark of their own.
    if (!condition.contributed || condition.kind == kTraceKindAll || condition.kind == kTraceKindAny)
      continue;
    const bool metric = condition.kind == kTraceKindMetric;
    // Conditions that are not about a metric pass this test and appear on the chart of any metric.
    if (metric && instanceIdentity(condition.metric) != metricKey) continue;
    // A metric condition is marked at the end of the samples it was decided on, where the chart
    // shows their effect, and at its evaluation time only when that end is unknown.
    marks.push_back({u"^" + condition.id, metric && condition.to != 0 ? condition.to : condition.evaluated});
  }
  marks.push_back({alertMarkOf(occurrence), trace.activated != 0 ? trace.activated : occurrence.triggered});
  return marks;
}

// Puts each label on the first line with room for it, in the order of the marks. Marks outside the
// span are left out here but still get a legend line.
std::vector<std::u16string> markLines(std::int64_t first, std::int64_t last,
                                      const std::vector<ChartMark>& marks) {
  std::vector<std::u16string> lines;
  if (first >= last) return lines;
  for (const ChartMark& mark : marks) {
    if (mark.label.empty() || !insideSpan(mark.time, first, last)) continue;
    const std::size_t column = columnOf(mark.time, first, last);
    const std::size_t width = mark.label.size();
    // The column before the label must be free too, to keep a gap. After a three-character label
    // at column 10, one at 13 finds column 12 taken and goes down, while one at 14 stays on the
    // line.
    const std::size_t from = column == 0 ? 0 : column - 1;
    std::u16string* chosen = nullptr;
    for (std::u16string& line : lines) {
      bool free = true;
      for (std::size_t at = from; at < column + width && at < line.size(); ++at)
        free = free && line[at] == u' ';
      if (free) {
        chosen = &line;
        break;
      }
    }
    if (chosen == nullptr) chosen = &lines.emplace_back();
    if (chosen->size() < column + width) chosen->resize(column + width, u' ');
    chosen->replace(column, width, mark.label);
  }
  for (std::u16string& line : lines)
    while (!line.empty() && line.back() == u' ') line.pop_back();
  return lines;
}

// Finds each mark's condition again by its label, "^" and the id. Labels that match no condition
// still get a line, with an empty description.
std::vector<std::u16string> chartLegendText(const AlertOccurrence& occurrence,
                                            const std::vector<ChartMark>& marks, std::int64_t first,
                                            std::int64_t last) {
  std::vector<std::u16string> lines;
  const std::u16string alertMark = alertMarkOf(occurrence);
  for (const ChartMark& mark : marks) {
    std::u16string description;
    if (mark.label == alertMark) {
      description = format(u"the occurrence of alert #{} (activated {})", occurrence.alertNumber,
                           chartLocalTime(mark.time));
    } else if (occurrence.trace) {
      for (const TraceCondition& condition : occurrence.trace->conditions) {
        if (u"^" + condition.id != mark.label) continue;
        const bool metric = condition.kind == kTraceKindMetric;
        description = condition.description;
        if (!metric && !condition.source.empty()) description += u" in " + condition.source;
        // The mark's time may be the end of the samples here, so the decision time is taken from
        // the condition itself.
        if (metric && (condition.from != 0 || condition.to != 0))
          description +=
              format(u" - decided at {} on the samples {} to {}", chartLocalTime(condition.evaluated),
                     chartLocalTime(condition.from), chartLocalTime(condition.to));
        else
          description += u" - decided at " + chartLocalTime(mark.time);
        break;
      }
    }
    // A span of one instant still holds a mark at that instant.
    const bool outside = !insideSpan(mark.time, first, last);
    lines.push_back(
        format(u"       {:<6} {}{}", mark.label, description, outside ? u" (outside this chart)" : u""));
  }
  return lines;
}

std::u16string sampleChartText(const AlertOccurrence& occurrence, std::u16string_view label,
                               const MetricDefinition& metric, const std::vector<MetricSample>& samples,
                               std::int64_t first, std::int64_t last, const std::vector<ChartMark>& marks) {
  std::u16string out;
  const auto line = [&out](std::u16string_view text) {
    out += kChartIndent;
    out += text;
    out += u"\r\n";
  };
  // The summary covers the valid samples it is given, inside the span or not, while the sparkline
  // leaves out those beyond the span.
  std::size_t valid = 0;
  double least = 0;
  double greatest = 0;
  double sum = 0;
  for (const MetricSample& sample : samples) {
    if (!isValidSample(sample)) continue;
    least = valid == 0 ? sample.value : std::min(least, sample.value);
    greatest = valid == 0 ? sample.value : std::max(greatest, sample.value);
    sum += sample.value;
    ++valid;
  }
  if (valid == 0) {
    line(std::u16string(label) + u": no valid sample");
    return out;
  }
  line(format(u"{}: min {}, average {}, max {} ({} sample{})", label, formatMetricValue(least, metric.unit),
              formatMetricValue(sum / static_cast<double>(valid), metric.unit),
              formatMetricValue(greatest, metric.unit), valid, valid == 1 ? u"" : u"s"));
  const Sparkline spark = sparkline(samples, first, last, occurrence.triggered);
  line(spark.text);
  if (occurrence.trace) {
    for (const std::u16string& marked : markLines(first, last, marks)) line(marked);
    // Legend lines bring their own wider indent, so they bypass `line`.
    for (const std::u16string& legend : chartLegendText(occurrence, marks, first, last)) {
      out += legend;
      out += u"\r\n";
    }
  } else if (spark.triggerColumn < kChartColumns) {
    line(std::u16string(spark.triggerColumn, u' ') + u"^ trigger");
  }
  return out;
}

}  // namespace qv
