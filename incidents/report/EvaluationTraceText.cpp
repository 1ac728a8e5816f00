#include "incidents/report/EvaluationTraceText.h"

#include <algorithm>

#include "alerts/activation/ActivationJson.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "incidents/store/IncidentStore.h"
#include "search/describe/MetricValueText.h"

namespace qv {
namespace {

void traceLine(std::u16string& out, std::u16string_view text) {
  out += text;
  out += u"\r\n";
}

std::u16string traceLocalText(std::int64_t ticks) {
  return ticks == 0 ? std::u16string(u"-") : formatLocalTime(ticks, true, true);
}

std::u16string traceUtcText(std::int64_t ticks) {
  return asciiToUtf16(formatIsoUtc(ticks));
}

std::u16string_view resultWords(TraceResult result) {
  switch (result) {
    case TraceResult::trueResult:
      return u" - held";
    case TraceResult::falseResult:
      return u" - did not hold";
    default:
      return u" - undecided";
  }
}

std::u16string traceRecordTime(std::int64_t ticks) {
  if (ticks <= 0) return u"(unknown)";
  return formatRecordTime(RecordTime{TimeKind::instant, ticks});
}

// The observed value, the samples' span, the decision's time and the summary of a metric condition.
std::u16string metricProofText(const TraceCondition& condition) {
  const MetricUnit unit = condition.metric.unit;
  std::u16string text;
  if (condition.observed) text += u": observed " + formatMetricValue(*condition.observed, unit);
  if (condition.from != 0 || condition.to != 0)
    text += format(u"; samples {} to {}", traceRecordTime(condition.from), traceRecordTime(condition.to));
  if (condition.evaluated != 0) text += u"; evaluated " + traceRecordTime(condition.evaluated);
  const TraceSummary& summary = condition.summary;
  if (summary.count != 0) {
    text += format(u" ({} sample{}", summary.count, summary.count == 1 ? u"" : u"s");
    if (summary.valid != 0)
      text += format(u": min {}, max {}, avg {}, last {}", formatMetricValue(summary.min, unit),
                     formatMetricValue(summary.max, unit), formatMetricValue(summary.avg, unit),
                     formatMetricValue(summary.last, unit));
    text += u")";
  }
  return text;
}

// Why the alert was running when it fired and what its firing activated.
void activationSectionText(std::u16string& out, const OccurrenceActivation& activation) {
  traceLine(out, u"");
  traceLine(out, u"ACTIVATION");
  traceLine(out, u"  running because:");
  for (const ActivationReason& reason : activation.activeBecause) {
    std::u16string line = u"    " + reason.text;
    if (reason.since != 0) line += u" - since " + formatLocalTime(reason.since, true, true);
    if (reason.until != 0)
      line += u", until " + formatLocalTime(reason.until, true, true);
    else if (reason.kind != ActivationReasonKind::always)
      line += u", no end";
    if (!reason.occurrenceId.empty()) line += u" (incident " + reason.occurrenceId + u")";
    traceLine(out, line);
  }
  for (const StartedActivation& started : activation.started) {
    const std::u16string target = std::u16string(activationTargetName(started.target)) + u" \"" +
                                  (started.name.empty() ? started.targetId : started.name) + u"\"";
    if (!started.refused.empty())
      traceLine(out, u"  not activated: " + target + u" - " + started.refused);
    else
      traceLine(out, u"  activated: " + target +
                         (started.until != 0 ? u" until " + formatLocalTime(started.until, true, true)
                                             : std::u16string(u" until revoked")));
  }
}

}  // namespace

std::vector<std::u16string> traceConditionLines(const AlertEvaluationTrace& trace) {
  std::vector<std::u16string> lines;
  std::vector<std::size_t> depths;
  for (std::size_t i = 0; i < trace.conditions.size(); ++i) {
    const TraceCondition& condition = trace.conditions[i];
    std::size_t depth = 0;
    if (!condition.parent.empty()) {
      for (std::size_t j = 0; j < i; ++j)
        if (trace.conditions[j].id == condition.parent) {
          depth = depths[j] + 1;
          break;
        }
    }
    depths.push_back(depth);
    std::u16string line(depth * 2, u' ');
    line += condition.id.empty() ? std::u16string(u"?") : condition.id;
    line += u' ' + condition.description;
    if (!condition.source.empty() && condition.kind != kTraceKindMetric) line += u" in " + condition.source;
    line += resultWords(condition.result);
    if (condition.contributed) line += u", contributed";
    if (!condition.reason.empty()) line += u" (" + condition.reason + u")";
    if (condition.ref == TraceReference::logRecord && condition.range)
      line +=
          format(u" [characters {}-{} of the trigger record]", condition.range->begin, condition.range->end);
    if (condition.ref == TraceReference::metricSample || condition.ref == TraceReference::metricWindow)
      line += metricProofText(condition);
    lines.push_back(std::move(line));
  }
  return lines;
}

void evaluationTraceText(std::u16string& out, const AlertOccurrence& occurrence) {
  traceLine(out, u"");
  traceLine(out, u"EVALUATION TRACE");
  if (!occurrence.trace) {
    traceLine(out, u"  (not recorded: this incident was captured by a Varnek that kept no evaluation trace)");
  } else {
    const AlertEvaluationTrace& trace = *occurrence.trace;
    traceLine(out, u"  condition: " + trace.expression);
    traceLine(out, format(u"  activated: {} (UTC {})", traceLocalText(trace.activated),
                          traceUtcText(trace.activated)));
    traceLine(out, trace.complete ? u"  proof: complete" : u"  proof: INCOMPLETE - the incident is Partial");
    for (const std::u16string& gap : trace.gaps) traceLine(out, u"    missing: " + gap);
    for (const std::u16string& line : traceConditionLines(trace)) traceLine(out, u"  " + line);
    for (const TraceSeries& series : trace.series)
      traceLine(out, format(u"  samples of {}: {} in manifest.json (trace.series){}", series.condition,
                            series.samples.size(), series.truncated ? u", the newest kept" : u""));
  }
  if (occurrence.activation) activationSectionText(out, *occurrence.activation);
}

std::u16string evaluationTraceReport(const IncidentStore& store, std::u16string_view id) {
  auto occurrence = store.readOccurrenceManifest(id);
  if (!occurrence) {
    const std::u16string& message = occurrence.problem();
    return u"The incident cannot be read: " + (message.empty() ? errorText(occurrence.error()) : message);
  }
  std::u16string out;
  traceLine(out, format(u"Why alert \"{}\" (#{}, version {}) fired - incident {}", occurrence->alertName,
                        occurrence->alertNumber, occurrence->alertVersion, occurrence->id));
  traceLine(out, format(u"Triggered:   {} (UTC {})", traceLocalText(occurrence->triggered),
                        traceUtcText(occurrence->triggered)));
  traceLine(out, u"Condition:   " + occurrence->conditionText);
  evaluationTraceText(out, *occurrence);
  return out;
}

}  // namespace qv
