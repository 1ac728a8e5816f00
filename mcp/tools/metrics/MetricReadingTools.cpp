// varnek_list_metrics, varnek_get_metric_current, varnek_get_metric_history and varnek_get_metric_summary:
// what the window's metric service collects and keeps, read over an interval of at most 24 hours.

#include <fmt/format.h>

#include <cmath>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/metrics/MetricReading.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "metrics/units/SampleGaps.h"
#include "search/describe/MetricValueText.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

// Answers four queries from the samples the metric service already holds, and provides reading and
// writing helpers that the monitoring tools use as well. Each handler checks its argument names,
// then calls this function, which must come before the workspace is dereferenced, and only then
// resolves metrics and interval. Times stay 100-ns UTC ticks until they are written as text.
// writeMetricState gives a metric the same identity members in all four answers, and the loops
// over series or samples watch the size of the text as they go.
std::optional<ToolOutcome> metricsUnavailable(const Workspace* workspace) {
  if (workspace) return std::nullopt;
  return makeToolError(ToolErrorCategory::Unavailable,
                       u"No Varnek window is running: metrics are collected by the Varnek window.");
}

namespace {

// 240 KiB, the point at which the list and the summary stop adding series.
constexpr std::size_t kMetricsListBytes = 245'760;
// 248 KiB, the point at which a history stops adding samples. The gaps and closing members are
// written after that check and come on top.
constexpr std::size_t kHistoryBytes = 253'952;
constexpr std::int64_t kMetricTicksPerSecond = 10'000'000;
constexpr std::int64_t kMaxSpan = 864'000'000'000;  // 24 hours
constexpr std::size_t kMaxSummaryMetrics = 16;

constexpr std::u16string_view kIntervalOneWay =
    u"Give the interval one way: \"from\" (and \"to\"), \"lastSeconds\", or \"around\": {\"time\":..., "
    u"\"seconds\":N}.";

// Stale means that the newest sample is more than three intervals old. A millisecond is 10,000
// ticks, so 30,000 ticks per millisecond make three intervals: at 5,000 ms the limit is
// 150,000,000 ticks, or 15 s, and a sample exactly that old is not stale yet. The cast to 64 bits
// comes first because an interval of 150,000 ms would already overflow 32 bits. A stopped series,
// with interval 0, is never stale.
bool stale(const MetricSeriesInfo& series, std::int64_t now) {
  return series.intervalMs > 0 && series.newest &&
         static_cast<std::int64_t>(series.intervalMs) * 30'000 < now - series.newest->time;
}

}  // namespace

void writeLocalTime(JsonOut& out, std::string_view name, std::int64_t ticks) {
  out.key(name).beginObject().member("utc", formatIsoUtcMillis(ticks));
  // Local ticks go through the UTC formatter, which ends its text with "Z"; the letter is removed
  // because the time is not UTC. When the conversion fails, the UTC ticks are shown.
  std::u16string local = formatIsoUtcMillis(fileTimeToLocal(ticks).value_or(ticks));
  if (!local.empty() && local.back() == u'Z') local.pop_back();
  out.member("local", local).endObject();
}

Checked<std::int64_t> readTimeArgument(const JsonNode* node, std::string_view name) {
  if (node && node->kind == JsonKind::String) {
    if (const std::optional<ParsedDateTime> parsed = parseDateTimeText(node->text)) {
      // A text with "Z" or an offset already gives UTC ticks and needs no conversion.
      if (parsed->utc) return parsed->ticks;
      // A wall-clock time of this machine: converted to UTC, or kept as it is when that fails.
      const std::optional<std::int64_t> local = fileTimeToLocal(parsed->ticks);
      // fileTimeToLocal goes only from UTC to local, so the wall-clock ticks are passed as if they
      // were UTC to learn the offset, which is then subtracted. At UTC+2, "10:00" comes back as
      // 12:00, the offset is 2 hours, and the result is 08:00 UTC.
      return local ? parsed->ticks - (*local - parsed->ticks) : parsed->ticks;
    }
  }
  return Refusal{
      utf8ToUtf16(fmt::format("\"{}\" is a date and time such as \"2026-10-09T10:00:00\" (this machine's "
                              "wall clock) or with \"Z\" / an "
                              "offset.",
                              name))};
}

// Exactly one way of giving the interval is used, and giving none is the same as the default
// "lastSeconds". Each branch only fills in the two ends; their order and span are checked once at
// the bottom.
Checked<MetricInterval> readMetricInterval(const Arguments& arguments, std::int64_t now) {
  const JsonNode* from = arguments.find("from");
  const JsonNode* to = arguments.find("to");
  const JsonNode* last = arguments.find("lastSeconds");
  const JsonNode* around = arguments.find("around");
  // The comparisons add up as 0 or 1, so the sum counts the ways given. "to" is not a way of its
  // own and is refused without "from".
  if ((from != nullptr) + (last != nullptr) + (around != nullptr) > 1 || (to && !from)) {
    return Refusal{std::u16string(kIntervalOneWay)};
  }
  // Both ends begin at `now`, so "from" without "to" runs until now, and "lastSeconds" only has to
  // move the start.
  MetricInterval interval{now, now};
  if (from) {
    const auto start = readTimeArgument(from, "from");
    if (!start) {
      return start.refusal();
    }
    interval.start = *start;
    if (to) {
      const auto end = readTimeArgument(to, "to");
      if (!end) {
        return end.refusal();
      }
      interval.end = *end;
    }
  } else if (around) {
    if (around->kind != JsonKind::Object) {
      return Refusal{u"\"around\" is {\"time\":\"2026-10-09T10:00:00\",\"seconds\":60}."};
    }
    // Unknown members are refused by hand here, since the argument check at the top level names
    // only "around" itself.
    for (const JsonNode& member : around->children) {
      if (member.key != u"time" && member.key != u"seconds") {
        return Refusal{u"\"around\" takes \"time\" and \"seconds\"."};
      }
    }
    const auto time = readTimeArgument(JsonNode::find(around, u"time"), "around.time");
    if (!time) {
      return time.refusal();
    }
    std::int64_t seconds = 60;
    if (const JsonNode* given = JsonNode::find(around, u"seconds")) {
      const std::optional<std::int64_t> digits = parseDigits(given);
      // The bound is per side: 43,200 s before and after make 86,400 s, exactly the largest span
      // allowed.
      if (!digits || *digits < 1 || *digits > 43'200) {
        return Refusal{u"\"around.seconds\" is 1 to 43200 (on each side of the time)."};
      }
      seconds = *digits;
    }
    // With a time of 10:00:00 and 60 seconds the interval is 09:59:00 to 10:01:00, two minutes in
    // all.
    interval = {*time - seconds * kMetricTicksPerSecond, *time + seconds * kMetricTicksPerSecond};
  } else {
    const auto seconds = arguments.integer("lastSeconds", 300, 1, 86'400);
    if (!seconds) {
      return seconds.refusal();
    }
    interval.start = now - *seconds * kMetricTicksPerSecond;
  }
  // Catches a "to" before "from", and also a "from" in the future without "to", whose end is now.
  // A span of exactly 24 hours passes.
  if (interval.end < interval.start || interval.end - interval.start > kMaxSpan) {
    return Refusal{u"The interval must not end before it starts, and spans at most 24 hours."};
  }
  return interval;
}

void writeMetricInterval(JsonOut& out, const MetricInterval& interval) {
  out.key("interval").beginObject();
  writeLocalTime(out, "from", interval.start);
  writeLocalTime(out, "to", interval.end);
  // The cast to unsigned relies on readMetricInterval having refused an end before the start. A
  // part of a second is dropped.
  out.numberMember("seconds",
                   static_cast<std::uint64_t>((interval.end - interval.start) / kMetricTicksPerSecond));
  out.endObject();
}

MetricsViewsShowing metricsViewsShowing(Workspace& workspace, const MetricSeriesInfo& series) {
  MetricsViewsShowing showing;
  for (const std::uint32_t id : workspace.listDocuments()) {
    const MetricsDocument* document = workspace.documentById(id);
    // Null means that the id gives no metrics document, and it is skipped.
    if (!document) continue;
    for (const MetricDefinition& metric : document->metrics()) {
      // Views are matched by the metric's key, not by its name or title.
      if (metric.key != series.definition.key) continue;
      showing.views.push_back(u"Metrics: " + document->title());
      // Points into the open document, so it is meant for use within the same call and must not be
      // kept. Later views add their names but do not replace the display of the first.
      if (!showing.display) showing.display = &document->styles();
    }
  }
  return showing;
}

// Writes members only: the caller must have opened the object, and closes it after adding its own
// members.
void writeMetricState(JsonOut& out, Workspace& workspace, const MetricSeriesInfo& series,
                      const InvestigationEnvironment& environment) {
  const auto [views, display] = metricsViewsShowing(workspace, series);
  writeMetricDescriptor(out, series.definition, display, series.localNames, environment);
  out.textMember("unitKind", metricUnitName(series.definition.unit));
  // Interval 0 is how a series says that it is no longer collected; its kept samples can still be
  // read.
  out.textMember("state", series.intervalMs > 0 ? "collecting" : "stopped");
  if (series.intervalMs > 0) out.numberMember("intervalMs", series.intervalMs);
  if (series.lastProcessId != 0) out.numberMember("pid", series.lastProcessId);
  if (!series.statusText.empty()) out.member("problem", series.statusText);
  if (!views.empty()) {
    out.key("metricsViews").beginArray();
    for (const std::u16string& view : views) out.string(view);
    out.endArray();
  }
}

// One pass over the samples gathers everything; the pointers to the extremes and ends refer into
// `samples`, which must not change until the last of them is written. Samples without a value are
// counted by their reason and left out of minimum, average and maximum.
void writeMetricStatistics(JsonOut& out, Workspace& workspace, const MetricSeriesInfo& series,
                           const MetricInterval& interval, const InvestigationEnvironment& environment) {
  const std::vector<MetricSample> samples =
      workspace.metricService().samplesBetween(series.definition.key, interval.start, interval.end);
  std::uint64_t valid = 0;
  std::uint64_t without[4] = {};
  const MetricSample* low = nullptr;
  const MetricSample* high = nullptr;
  const MetricSample* first = nullptr;
  const MetricSample* last = nullptr;
  double sum = 0;
  for (const MetricSample& sample : samples) {
    if (sample.quality != MetricQuality::Valid) {
      // The slot is the quality's number less one: 1 goes to slot 0, written as "warmup", and
      // everything from 4 up shares slot 3, written as "error". A change to the order of
      // MetricQuality must be followed here and where the slots are written.
      ++without[std::min<std::size_t>(static_cast<std::size_t>(sample.quality), 4) - 1];
      continue;
    }
    ++valid;
    // The first valid sample sets low and high as well, so neither is null once `valid` is above
    // zero and no made-up starting value is needed.
    if (!first) first = low = high = &sample;
    // Strict comparisons keep the first of equal extremes. For 3, 7, 7, 2 the peak is the earlier
    // 7, the low is 2, the average 4.75 and the delta, last minus first, is -1.
    if (sample.value > high->value) high = &sample;
    if (sample.value < low->value) low = &sample;
    sum += sample.value;
    last = &sample;
  }
  out.beginObject();
  writeMetricState(out, workspace, series, environment);
  const std::uint64_t missing = without[0] + without[1] + without[2] + without[3];
  out.numberMember("validSamples", valid).numberMember("samplesWithoutValue", missing);
  if (missing != 0) {
    out.key("withoutValue")
        .beginObject()
        .numberMember("warmup", without[0])
        .numberMember("missing", without[1]);
    out.numberMember("denied", without[2]).numberMember("error", without[3]).endObject();
  }
  const MetricUnit unit = series.definition.unit;
  // Guards the division and the four pointers, which are all null when no sample is valid. The
  // other branch then says so, because a zero could be mistaken for a measured value.
  if (valid != 0) {
    const double average = sum / static_cast<double>(valid);
    out.key("min").real(low->value).key("avg").real(average).key("max").real(high->value);
    out.key("first")
        .real(first->value)
        .key("last")
        .real(last->value)
        .key("delta")
        .real(last->value - first->value);
    out.key("formatted").beginObject().member("min", formatMetricValue(low->value, unit));
    out.member("avg", formatMetricValue(average, unit))
        .member("max", formatMetricValue(high->value, unit))
        .endObject();
    // Writes "peak" and "low" with the time of each, in the same shape; the numbers alone were
    // written above.
    for (const auto& [name, sample] : {std::pair{"peak", high}, std::pair{"low", low}}) {
      out.key(name)
          .beginObject()
          .key("value")
          .real(sample->value)
          .member("utc", formatIsoUtcMillis(sample->time));
      std::u16string local = formatIsoUtcMillis(fileTimeToLocal(sample->time).value_or(sample->time));
      if (!local.empty() && local.back() == u'Z') local.pop_back();
      out.member("local", local).endObject();
    }
    writeLocalTime(out, "firstSample", first->time);
    writeLocalTime(out, "lastSample", last->time);
  } else {
    out.textMember("note", "No valid sample in this interval - nothing is assumed (never zero).");
  }
  std::uint64_t gapTicks = 0;
  const std::vector<SampleGap> gaps = metricGaps(samples, series.intervalMs);
  // The maximum with 0 keeps a gap that ends before it starts from turning into a huge unsigned
  // number. Ticks are summed before the division, so two gaps of 0.6 s count as 1 second and not
  // as 0.
  for (const SampleGap& gap : gaps)
    gapTicks += static_cast<std::uint64_t>(std::max<std::int64_t>(gap.end - gap.start, 0));
  out.numberMember("gaps", gaps.size()).numberMember("gapSeconds", gapTicks / kMetricTicksPerSecond);
  const auto span = workspace.metricService().retainedRange(series.definition.key);
  // Written only when the interval starts before the oldest sample kept, so that the client does
  // not read the empty beginning as a time without activity.
  if (span && interval.start < span->first) writeLocalTime(out, "historyStartsAt", span->first);
  out.endObject();
}

// `outcome` is written only when nothing is returned, so a caller must test the result before it
// uses the outcome.
std::optional<MetricSeriesInfo> findMetricArgument(const Arguments& arguments, Workspace& workspace,
                                                   ToolOutcome& outcome) {
  const JsonNode* id = arguments.find("metricId");
  if (!id || id->kind != JsonKind::String || id->text.empty()) {
    outcome = makeToolError(
        ToolErrorCategory::InvalidArguments,
        u"\"metricId\" is a metric's id from varnek_list_metrics (or a Metrics View's series).");
    return std::nullopt;
  }
  // The id is the metric's key. A stopped series is still found as long as the service keeps it.
  std::optional<MetricSeriesInfo> series = workspace.metricService().series(id->text);
  if (!series)
    outcome = makeToolError(
        ToolErrorCategory::NotFound,
        u"Varnek does not collect or keep this metric now. varnek_list_metrics lists what it has; "
        u"the user opens a Metric Set or a Metrics View in Varnek to collect more.");
  return series;
}

ToolOutcome listMetrics(std::string_view text, const InvestigationEnvironment& environment,
                        Workspace* workspace) {
  // The empty list of names means that no argument is accepted.
  if (const auto checked = checkArguments(text, {}); !checked)
    return makeToolError(ToolErrorCategory::InvalidArguments, checked.problem());
  if (auto refused = metricsUnavailable(workspace)) return std::move(*refused);
  MetricService& service = workspace->metricService();
  // Read once, so that all series in the answer are judged stale or not against the same moment.
  const std::int64_t now = service.now();
  const std::vector<MetricSeriesInfo> all = service.allSeries();
  JsonOut out;
  out.beginObject().key("metrics").beginArray();
  std::uint64_t returned = 0;
  for (const MetricSeriesInfo& series : all) {
    // Checked between series, so the text passes the limit by one series at most before the
    // closing members. "returnedCount" below "totalCount" tells the client that the list was cut.
    if (out.text.size() > kMetricsListBytes) break;
    out.beginObject();
    writeMetricState(out, *workspace, series, environment);
    writeSample(out, "latest", series.newest, series.definition.unit);
    // Left out for a stopped series, which is not expected to have a recent sample.
    if (series.newest && series.intervalMs > 0) out.boolMember("stale", stale(series, now));
    // Nothing is kept for a series that has no retained range, and "retained" is then missing
    // rather than empty.
    if (const auto span = service.retainedRange(series.definition.key)) {
      out.key("retained").beginObject();
      writeLocalTime(out, "from", span->first);
      writeLocalTime(out, "to", span->second);
      out.numberMember("samples", series.sampleCount).endObject();
    }
    out.endObject();
    ++returned;
  }
  out.endArray().numberMember("returnedCount", returned).numberMember("totalCount", all.size());
  out.numberMember("retentionMinutes", service.retentionMinutes()).endObject();
  return setToolResult(std::move(out.text));
}

// Reports the newest sample whatever its age or quality, and leaves it to "isCurrent" to say
// whether it may be taken as the present value. A series without a sample has no "latest" member.
ToolOutcome getMetricCurrent(std::string_view text, const InvestigationEnvironment& environment,
                             Workspace* workspace) {
  const auto arguments = checkArguments(text, {"metricId"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = metricsUnavailable(workspace)) return std::move(*refused);
  ToolOutcome outcome;
  const std::optional<MetricSeriesInfo> series = findMetricArgument(*arguments, *workspace, outcome);
  if (!series) return outcome;
  const std::int64_t now = workspace->metricService().now();
  // The same test of the interval as in writeMetricState, so this flag and the "state" member
  // agree.
  const bool stopped = series->intervalMs < 1;
  const bool has = series->newest.has_value();
  const bool isStale = has && !stopped && stale(*series, now);
  JsonOut out;
  out.beginObject();
  writeMetricState(out, *workspace, *series, environment);
  if (has) {
    const MetricSample& latest = *series->newest;
    const bool valid = latest.quality == MetricQuality::Valid;
    out.key("latest").beginObject().member("time", formatIsoUtcMillis(latest.time));
    std::u16string local = formatIsoUtcMillis(fileTimeToLocal(latest.time).value_or(latest.time));
    if (!local.empty() && local.back() == u'Z') local.pop_back();
    out.member("localTime", local).textMember("quality", qualityName(latest.quality)).key("value");
    // The value of a sample that is not valid is written as null, with its quality beside it, so
    // the number it holds is never shown as measured.
    if (valid) {
      out.real(latest.value).member("formatted", formatMetricValue(latest.value, series->definition.unit));
    } else {
      out.null();
    }
    out.endObject();
  }
  // True only when the series is collected and its newest sample is valid and not stale. At an
  // interval of 5 s, a valid sample 20 s old gives false here and "stale" true.
  out.boolMember("isCurrent", !stopped && has && series->newest->quality == MetricQuality::Valid && !isStale);
  if (isStale) out.boolMember("stale", true);
  if (stopped)
    out.textMember(
        "note",
        "Stopped: Varnek no longer collects this metric - its kept history is readable, it has no current "
        "value.");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Writes the samples one by one, from the start of the interval, until the count or the size limit
// is reached. The metric is resolved before the interval, so an unknown id is reported even when
// the interval is wrong too.
ToolOutcome getMetricHistory(std::string_view text, const InvestigationEnvironment& environment,
                             Workspace* workspace) {
  const auto arguments =
      checkArguments(text, {"metricId", "from", "to", "lastSeconds", "around", "maxSamples"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto maxSamples = arguments->integer("maxSamples", 300, 1, 2'000);
  if (!maxSamples) return makeToolError(ToolErrorCategory::InvalidArguments, maxSamples.problem());
  if (auto refused = metricsUnavailable(workspace)) return std::move(*refused);
  ToolOutcome outcome;
  const std::optional<MetricSeriesInfo> series = findMetricArgument(*arguments, *workspace, outcome);
  if (!series) return outcome;
  MetricService& service = workspace->metricService();
  const auto interval = readMetricInterval(*arguments, service.now());
  if (!interval) return makeToolError(ToolErrorCategory::InvalidArguments, interval.problem());
  const std::vector<MetricSample> samples =
      service.samplesBetween(series->definition.key, interval->start, interval->end);
  JsonOut out;
  out.beginObject();
  writeMetricState(out, *workspace, *series, environment);
  writeMetricInterval(out, *interval);
  const auto span = service.retainedRange(series->definition.key);
  // Tells a client that asked for more than is kept where the data begins.
  if (span && interval->start < span->first) writeLocalTime(out, "historyStartsAt", span->first);
  const std::optional<std::int64_t> local = fileTimeToLocal(interval->start);
  // Samples carry only UTC times to keep them short; this offset lets the client work out local
  // ones. It is 120 at UTC+2, is taken at the start of the interval, and is 0 when the conversion
  // fails.
  out.intMember("localOffsetMinutes", local ? (*local - interval->start) / 600'000'000 : 0);
  out.key("samples").beginArray();
  std::size_t returned = 0;
  // `returned` counts the samples written and is also the index of the next one, which "nextFrom"
  // below depends on.
  for (; returned < samples.size() && returned < static_cast<std::size_t>(*maxSamples); ++returned) {
    if (out.text.size() > kHistoryBytes) break;
    const MetricSample& sample = samples[returned];
    out.beginObject().member("t", formatIsoUtcMillis(sample.time)).key("v");
    if (sample.quality == MetricQuality::Valid) {
      out.real(sample.value);
    } else {
      // The reason "q" appears only where "v" is null, so a sample without "q" is a valid one.
      out.null().textMember("q", qualityName(sample.quality));
    }
    // Flags are separate bits, and one sample may carry both; they are written only when set.
    if (sample.flags & kSampleAfterGap) out.boolMember("afterGap", true);
    if (sample.flags & kSampleProcessRestarted) out.boolMember("processRestarted", true);
    out.endObject();
  }
  out.endArray().numberMember("returnedCount", returned).numberMember("totalInInterval", samples.size());
  // The test keeps the index in range. "nextFrom" is the time of the first sample left out, so
  // giving it as the next "from" goes on without a hole: after 300 of 720 samples it is the time
  // of samples[300].
  if (returned < samples.size())
    out.boolMember("truncated", true).member("nextFrom", formatIsoUtcMillis(samples[returned].time));
  out.key("gaps").beginArray();
  // Found over all samples of the interval, not only those returned, so a cut answer may list gaps
  // later than "nextFrom".
  for (const SampleGap& gap : metricGaps(samples, series->intervalMs)) {
    out.beginObject().member("from", formatIsoUtcMillis(gap.start)).member("to", formatIsoUtcMillis(gap.end));
    out.member("reason", gap.reason).endObject();
  }
  out.endArray().endObject();
  return setToolResult(std::move(out.text));
}

// The interval is read before the metrics are chosen, and all of them are summarized over the same
// one, so their figures can be compared.
ToolOutcome getMetricSummary(std::string_view text, const InvestigationEnvironment& environment,
                             Workspace* workspace) {
  const auto arguments = checkArguments(text, {"metricIds", "from", "to", "lastSeconds", "around"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (auto refused = metricsUnavailable(workspace)) return std::move(*refused);
  MetricService& service = workspace->metricService();
  const auto interval = readMetricInterval(*arguments, service.now());
  if (!interval) return makeToolError(ToolErrorCategory::InvalidArguments, interval.problem());
  std::vector<MetricSeriesInfo> chosen;
  if (const JsonNode* ids = arguments->find("metricIds")) {
    if (ids->kind != JsonKind::Array || ids->children.empty() || ids->children.size() > kMaxSummaryMetrics)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"metricIds\" is a list of 1 to 16 metric ids (varnek_list_metrics).");
    // One unknown id refuses the whole request, so a client never gets a summary that silently
    // lacks a metric it named. The order of the ids is kept, and an id given twice is summarized
    // twice.
    for (const JsonNode& id : ids->children) {
      std::optional<MetricSeriesInfo> series;
      if (id.kind == JsonKind::String) series = service.series(id.text);
      if (!series)
        return makeToolError(
            ToolErrorCategory::NotFound,
            u"Varnek does not collect or keep \"" + id.text.substr(0, 200) + u"\" (varnek_list_metrics).");
      chosen.push_back(std::move(*series));
    }
  } else {
    chosen = service.allSeries();
    // Without "metricIds", the first 16 series in the service's order are taken; the rest are left
    // out.
    if (chosen.size() > kMaxSummaryMetrics) chosen.resize(kMaxSummaryMetrics);
  }
  JsonOut out;
  out.beginObject();
  writeMetricInterval(out, *interval);
  out.key("metrics").beginArray();
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // The first metric is written without looking at the size, so the list holds at least one
    // whenever any was chosen.
    if (i > 0 && out.text.size() > kMetricsListBytes) break;
    writeMetricStatistics(out, *workspace, chosen[i], *interval, environment);
  }
  out.endArray().endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListMetricsTool = "varnek_list_metrics";
constexpr std::string_view kGetMetricCurrentTool = "varnek_get_metric_current";
constexpr std::string_view kGetMetricHistoryTool = "varnek_get_metric_history";
constexpr std::string_view kGetMetricSummaryTool = "varnek_get_metric_summary";

// Like the other three below, built on first use and kept until the program ends. toolHandler
// adapts the handler, which returns its outcome at once and never leaves a pending tool.
const ToolRegistration& listMetricsTool() {
  static const ToolRegistration registration{
      toolRow(kListMetricsTool, "metrics", "List the metrics Varnek keeps", kAreaMetrics,
              "Lists every metric series the open Metrics Views and monitorings keep in memory, with its "
              "metricId, "
              "name, unit, interval, sample count and time range, so that the metric tools can read them. "
              "Takes no "
              "arguments. Read-only.",
              kNoArguments),
      &toolHandler<&listMetrics>, ToolTraceFamily::Metric, &areaActivityText};
  return registration;
}

const ToolRegistration& getMetricCurrentTool() {
  static const ToolRegistration registration{
      toolRow(kGetMetricCurrentTool, "metric_current", "Get a metric's current value", kAreaMetrics,
              "Returns the latest sample of one metric series (metricId from varnek_list_metrics): value, "
              "unit and "
              "time, and whether the series is still being collected; older samples come from "
              "varnek_get_metric_history. Read-only.",
              R"({"type":"object","properties":{)"
              R"("metricId":{"type":"string","description":"The series (varnek_list_metrics)."})"
              R"(},"required":["metricId"],"additionalProperties":false})"),
      &toolHandler<&getMetricCurrent>, ToolTraceFamily::Metric, &areaActivityText};
  return registration;
}

// The schema's limits on "lastSeconds" and "maxSamples" repeat those the handler checks itself; a
// change to one has to be made in both places.
const ToolRegistration& getMetricHistoryTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetMetricHistoryTool, "metric_history", "Get a metric's samples", kAreaMetrics,
          "Returns the samples of one metric series within from and to, the last lastSeconds, or around a "
          "record's time (around: an evidenceRef and seconds), at most maxSamples (default 500; longer "
          "ranges "
          "are thinned evenly). Read-only.",
          R"({"type":"object","properties":{)"
          R"("metricId":{"type":"string","description":"The series."},)"
          R"("from":{"type":"string","description":"Start time such as 2026-11-12T10:00:00 or with Z."},)"
          R"("to":{"type":"string","description":"End time."},)"
          R"("lastSeconds":{"type":"integer","minimum":1,"maximum":86400},)"
          R"("around":{"type":"object","description":"A record's evidenceRef and seconds before and after."},)"
          R"("maxSamples":{"type":"integer","minimum":1,"maximum":2000,"description":"Most samples (default 500)."})"
          R"(},"required":["metricId"],"additionalProperties":false})"),
      &toolHandler<&getMetricHistory>, ToolTraceFamily::Metric, &areaActivityText};
  return registration;
}

// "maxItems" goes with kMaxSummaryMetrics and with the 16 in the handler's refusal text, so the
// three have to change together. Nothing is required: an empty request summarizes the last 300
// seconds.
const ToolRegistration& getMetricSummaryTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetMetricSummaryTool, "metric_summary", "Summarize metrics in an interval", kAreaMetrics,
          "Summarizes up to 16 metric series over an interval (from and to, lastSeconds, or around a "
          "record): "
          "minimum, maximum, average, last value, and when the extremes happened. Without metricIds it takes "
          "every series the window keeps. Read-only.",
          R"({"type":"object","properties":{)"
          R"("metricIds":{"type":"array","items":{"type":"string"},"minItems":1,"maxItems":16},)"
          R"("from":{"type":"string"},)"
          R"("to":{"type":"string"},)"
          R"("lastSeconds":{"type":"integer","minimum":1,"maximum":86400},)"
          R"("around":{"type":"object","description":"A record's evidenceRef and seconds before and after."})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&getMetricSummary>, ToolTraceFamily::Metric, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
