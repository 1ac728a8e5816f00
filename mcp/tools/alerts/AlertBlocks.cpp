/*
 * Writes the JSON for alerts, their runtime state, their activation reasons, captured evidence and
 * the trace of an evaluation. Most writers add members to an object the caller has opened and must
 * close; writeEvidenceRecordJson writes a complete object of its own. Optional members are left
 * out when their value is empty or zero, so a reader of the answer takes absence as "not known" or
 * "the usual case". writeAlertJson leads into the runtime block and that into the activation
 * reasons, while the trace writer hands metric conditions to the helpers below.
 */
#include "mcp/tools/alerts/AlertBlocks.h"

#include <algorithm>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/engine/AlertRuntimeStatus.h"
#include "core/text/utf/Utf.h"
#include "incidents/model/AlertOccurrence.h"
#include "incidents/service/CaptureLabels.h"
#include "incidents/trace/EvaluationTrace.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/alerts/AlertAnswers.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "metrics/definition/MetricUnits.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/DescriptionTexts.h"
#include "search/launch/RequestDefinition.h"

namespace qv::mcp::detail {

namespace {

// Together with the next limit this bounds the size of the partialReasons member;
// writeCompleteness drops further reasons without a count of them.
constexpr std::size_t kMaxPartialReasons = 20;
// Counted in UTF-16 units, unlike the record text limit, which is in bytes.
constexpr std::size_t kMaxPartialReasonUnits = 400;

std::string_view runtimeStateName(AlertRuntimeState state) {
  switch (state) {
    case AlertRuntimeState::notEvaluated:
      return "notEvaluated";
    case AlertRuntimeState::watching:
      return "watching";
    case AlertRuntimeState::waitingForFile:
      return "waitingForFile";
    case AlertRuntimeState::collecting:
      return "collecting";
    case AlertRuntimeState::dormant:
      return "dormant";
    // Also the answer for any state without a case above, so a new enumerator would show as
    // "disabled" until it gets its own.
    default:
      return "disabled";
  }
}

std::string_view reasonKindName(ActivationReasonKind kind) {
  switch (kind) {
    case ActivationReasonKind::always:
      return "always";
    // The name in the answer differs from the enumerator here: a window is reported as "schedule".
    case ActivationReasonKind::window:
      return "schedule";
    default:
      return "lease";
  }
}

std::string_view aggregateName(MetricAggregate aggregate) {
  switch (aggregate) {
    case MetricAggregate::avg:
      return "average";
    case MetricAggregate::min:
      return "minimum";
    case MetricAggregate::max:
      return "maximum";
    default:
      return "latest";
  }
}

std::string_view proofKindName(TraceReference reference) {
  switch (reference) {
    case TraceReference::logRecord:
      return "logRecord";
    case TraceReference::metricSample:
      return "metricSample";
    case TraceReference::metricWindow:
      return "metricWindow";
    case TraceReference::eventLogRecord:
      return "eventLogRecord";
    case TraceReference::aggregateWindow:
      return "aggregateWindow";
    default:
      return "none";
  }
}

// Writes the newest samples of the series a metric condition refers to, and says how many older
// ones were left out.
void writeTraceSamples(JsonOut& out, const TraceCondition& condition, const AlertEvaluationTrace& trace,
                       std::size_t maxTraceSamples) {
  // Series numbers start at 1, and 0 means the condition has no series. Such a condition, or a
  // number past the end, gets no "samples" member at all, which differs from an empty array for a
  // series without samples.
  if (condition.series < 1 || condition.series > trace.series.size()) return;
  const TraceSeries& series = trace.series[condition.series - 1];
  const std::size_t shown = std::min(series.samples.size(), maxTraceSamples);
  out.key("samples").beginArray();
  // Starts so that the last ones are shown, still oldest first: with 50 samples and a limit of 20
  // it runs from index 30 to 49, and samplesOmitted is 30. As shown is never above the size, the
  // subtraction cannot wrap.
  for (std::size_t i = series.samples.size() - shown; i < series.samples.size(); ++i) {
    const MetricSample& sample = series.samples[i];
    out.beginObject()
        .member("time", isoUtcOrEmpty(sample.time))
        .textMember("quality", qualityName(sample.quality));
    // A sample of any other quality keeps its time and quality but no value, so its number cannot
    // be mistaken for a measurement.
    if (sample.quality == MetricQuality::Valid) out.key("value").real(sample.value);
    out.endObject();
  }
  out.endArray();
  if (series.samples.size() > shown) out.numberMember("samplesOmitted", series.samples.size() - shown);
  // Separate from samplesOmitted: this tells that the stored series was already shortened, so
  // asking for more samples cannot bring the rest back.
  if (series.truncated) out.boolMember("samplesTruncatedAtCapture", true);
}

void writeMetricCondition(JsonOut& out, const TraceCondition& condition, const AlertEvaluationTrace& trace,
                          std::size_t maxTraceSamples) {
  out.member("metric", condition.label)
      .member("metricId", condition.metric.key)
      .member("unit", metricUnitText(condition.metric.unit))
      .member("op", comparisonText(condition.op));
  out.key("threshold").real(condition.threshold);
  out.textMember("aggregate", aggregateName(condition.aggregate));
  if (condition.windowMs > 0) out.intMember("windowMs", condition.windowMs);
  if (condition.forMs > 0) out.intMember("forMs", condition.forMs);
  // Tests the optional and not the number, so an observed 0 is still written.
  if (condition.observed) out.key("observed").real(*condition.observed);
  // One known end is enough to write the window; the other end then appears as an empty text.
  if (condition.from != 0 || condition.to != 0) {
    out.key("window").beginObject().member("from", isoUtcOrEmpty(condition.from));
    out.member("to", isoUtcOrEmpty(condition.to)).endObject();
  }
  if (condition.intervalMs != 0) out.numberMember("intervalMs", condition.intervalMs);
  const TraceSummary& summary = condition.summary;
  out.key("summary").beginObject().numberMember("count", summary.count).numberMember("valid", summary.valid);
  // Without a valid sample there is nothing to take a minimum or an average from, so only the two
  // counts are given.
  if (summary.valid > 0) {
    out.key("min").real(summary.min);
    out.key("max").real(summary.max);
    out.key("avg").real(summary.avg);
    out.key("last").real(summary.last);
  }
  out.endObject();
  writeTraceSamples(out, condition, trace, maxTraceSamples);
}

void writeUntil(JsonOut& out, const ActivationReason& reason) {
  // An activation that always holds has no end, so "until" is left out. For the other kinds an end
  // of 0 means it holds until revoked, and that is said in words instead of as an empty time.
  if (reason.kind == ActivationReasonKind::always) return;
  if (reason.until == 0)
    out.textMember("until", "untilRevoked");
  else
    out.member("until", isoUtcOrEmpty(reason.until));
}

}  // namespace

// Returns the first reason that applies, from the most lasting to the most passing: switched off,
// then a problem in the definition, then a file that is not there yet. An empty text means the
// alert is evaluated. The status may be null, in which case only the definition is judged.
std::u16string alertNotEvaluatedBecause(const AlertDefinition& alert, const AlertRuntimeStatus* status) {
  if (!alert.enabled) return u"disabled by the user";
  const auto problems = liveAlertProblems(alert.condition, checkCapturePolicy(alert.capture));
  // Only the first problem is reported here; writeSavedAlertJson lists all it is given.
  if (!problems.empty()) return problems.front();
  if (status && status->state == AlertRuntimeState::waitingForFile) return status->reason;
  return {};
}

std::u16string alertEvidenceText(const AlertDefinition& alert) {
  return capturePolicySummary(alert.capture, u"the trigger's file");
}

// Needs an open object and leaves it open. Without a status the "runtime" member is missing and
// the rest is still written.
void writeAlertJson(JsonOut& out, const AlertDefinition& alert, const AlertRuntimeStatus* status,
                    bool details) {
  out.member("alertId", alert.id)
      .numberMember("alertNumber", alert.number)
      .member("name", alert.name)
      .boolMember("enabled", alert.enabled)
      .textMember("kind", usesMetricSource(alert.condition) ? "metric" : "file")
      .textMember("severity", severityName(alert.severity))
      .numberMember("version", alert.version)
      .member("condition", describeDefinition(alert.condition))
      .member("evidence", alertEvidenceText(alert));
  const std::u16string why = alertNotEvaluatedBecause(alert, status);
  // Derived from the text and not from a flag of its own, so "evaluated" and "notEvaluatedBecause"
  // cannot contradict each other.
  out.boolMember("evaluated", why.empty());
  if (!why.empty()) out.member("notEvaluatedBecause", why);
  if (status) writeAlertRuntimeJson(out, *status, details);
}

// Writes an array under the given key, empty when there are no reasons. The runtime block passes
// false for withSinceAndLease, which leaves out the start time and the lease id.
void writeActivationReasons(JsonOut& out, std::string_view key, const std::vector<ActivationReason>& reasons,
                            bool withSinceAndLease) {
  out.key(key).beginArray();
  for (const ActivationReason& reason : reasons) {
    out.beginObject().textMember("kind", reasonKindName(reason.kind)).member("text", reason.text);
    if (withSinceAndLease && reason.since != 0) out.member("since", isoUtcOrEmpty(reason.since));
    writeUntil(out, reason);
    if (withSinceAndLease && !reason.leaseId.empty()) out.member("leaseId", reason.leaseId);
    if (!reason.occurrenceId.empty()) out.member("originOccurrenceId", reason.occurrenceId);
    out.endObject();
  }
  out.endArray();
}

void writeAlertRuntimeJson(JsonOut& out, const AlertRuntimeStatus& status, bool details) {
  out.key("runtime").beginObject().textMember("state", runtimeStateName(status.state));
  if (!status.reason.empty()) out.member("reason", status.reason);
  // Tested by flag, because an activation with no reasons is still worth showing: it then has an
  // empty "reasons" array and perhaps a next start.
  if (status.hasActivation) {
    out.key("activation").beginObject();
    writeActivationReasons(out, "reasons", status.reasons, false);
    if (status.nextStart != 0) out.member("nextStart", isoUtcOrEmpty(status.nextStart));
    out.member("text", status.activationText).endObject();
  }
  if (!status.path.empty()) {
    out.key("logicalSource").beginObject().member("path", status.path);
    if (!status.seriesPattern.empty()) out.member("series", status.seriesPattern);
    out.endObject();
  }
  // Written even when no file is watched, so a reader can tell an empty list from a missing one.
  out.key("watches").beginArray();
  for (const AlertWatchedFile& watch : status.watches) {
    out.beginObject()
        .member("path", watch.path)
        .member("via", watch.via)
        .member("fileState", watch.fileState);
    if (!watch.fileIdentity.empty()) out.member("fileIdentity", watch.fileIdentity);
    out.intMember("position", watch.position).intMember("size", watch.size);
    // The bytes not read yet: position 500 in a file of 800 gives 300. When the file is now
    // smaller than the position, as after truncation, the lag is 0 and not a negative number.
    out.intMember("lagBytes", watch.size > watch.position ? watch.size - watch.position : 0);
    if (watch.lastEvaluationAt != 0) out.member("lastEvaluationAt", isoUtcOrEmpty(watch.lastEvaluationAt));
    if (details) {
      // Written without a test for 0, because offset 0 is a real position, the start of the file;
      // the times around it use 0 for "never".
      out.intMember("armedAtOffset", watch.armedAtOffset);
      if (watch.armedAt != 0) out.member("armedAt", isoUtcOrEmpty(watch.armedAt));
      if (watch.lastAppendAt != 0) out.member("lastAppendAt", isoUtcOrEmpty(watch.lastAppendAt));
      if (watch.lastCheckAt != 0) out.member("lastCheckAt", isoUtcOrEmpty(watch.lastCheckAt));
      out.numberMember("linesEvaluated", watch.linesEvaluated)
          .numberMember("failedChecks", watch.failedChecks);
    }
    if (!watch.lastError.empty()) out.member("lastError", watch.lastError);
    out.endObject();
  }
  out.endArray();
  const AlertSeriesRuntime& series = status.series;
  // An empty state text marks an alert that follows no file series, and the whole block is then
  // left out.
  if (!series.state.empty()) {
    out.key("series").beginObject().member("state", series.state).member("livePath", series.livePath);
    if (!series.previousPath.empty()) out.member("previousPath", series.previousPath);
    out.numberMember("switches", series.switches);
    if (series.lastSwitchAt != 0) out.member("lastSwitchAt", isoUtcOrEmpty(series.lastSwitchAt));
    if (series.failedOpens != 0) out.numberMember("failedOpens", series.failedOpens);
    out.endObject();
  }
  if (status.lastTriggerAt != 0) out.member("lastTriggerAt", isoUtcOrEmpty(status.lastTriggerAt));
  if (!status.lastError.empty()) out.member("lastError", status.lastError);
  if (status.consecutiveFailures != 0) out.numberMember("consecutiveFailures", status.consecutiveFailures);
  if (details)
    out.member(
        "note",
        u"Runtime state, recreated at every start: a file is evaluated from where it was armed (its end "
        u"when Varnek opened it) - what was written before, also while Varnek was not running, is not "
        u"evaluated.");
  out.endObject();
}

// Unlike writeAlertJson it takes the problems from the caller and writes "notEvaluatedBecause" as
// an array, not a single text, so readers must handle the two shapes separately.
void writeSavedAlertJson(JsonOut& out, const AlertDefinition& alert,
                         const std::vector<std::u16string>& problems) {
  out.member("alertId", alert.id)
      .numberMember("alertNumber", alert.number)
      .member("name", alert.name)
      .numberMember("version", alert.version)
      .boolMember("enabled", alert.enabled)
      .textMember("severity", severityName(alert.severity))
      .textMember("kind", usesMetricSource(alert.condition) ? "metric" : "file")
      .member("evidence", alertEvidenceText(alert))
      .boolMember("evaluated", alert.enabled && problems.empty());
  if (!problems.empty()) {
    out.key("notEvaluatedBecause").beginArray();
    for (const std::u16string& problem : problems) out.string(problem);
    out.endArray();
  }
  if (!alert.provenance.roots.empty()) {
    out.key("investigationRoots").beginArray();
    for (const std::u16string& root : alert.provenance.roots) out.string(root);
    out.endArray();
  }
}

void writeCapturedSourceJson(JsonOut& out, const SourceReference& source) {
  out.key("source").beginObject().member("name", source.name);
  if (!source.path.empty()) out.member("path", source.path);
  if (!source.formatId.empty()) out.member("format", source.formatId);
  if (!source.encoding.empty()) out.member("encoding", source.encoding);
  // The first generation is the normal case and is not mentioned; a number appears only from 2 on.
  if (source.generation > 1) out.numberMember("generation", source.generation);
  out.endObject();
}

void writeMatchRanges(JsonOut& out, const std::vector<MatchRange>& ranges) {
  out.key("matches").beginArray();
  for (const MatchRange& range : ranges)
    out.beginObject().numberMember("begin", range.begin).numberMember("end", range.end).endObject();
  out.endArray();
}

// Writes one complete object, so it can be called once per record inside an open array.
void writeEvidenceRecordJson(JsonOut& out, const KeptRecord& record, std::size_t maxTextBytes) {
  out.beginObject()
      .intMember("rel", record.rel)
      .numberMember("byteOffset", record.start)
      .numberMember("lines", record.lines);
  if (record.time.kind != TimeKind::none) {
    out.key("time");
    // Supplies the value for the "time" key just written. The two belong under the same test,
    // since a key without a value would break the JSON.
    writeTimeTarget(out, record.time);
  }
  bool shortened = false;
  // Has to run before the next line, because it sets shortened when the limit cuts the text.
  // "textTruncated" then covers both causes: the record was cut when it was kept, or it is cut
  // now.
  out.member("text", protectedPrefix(record.text, maxTextBytes, shortened, record.cut));
  if (record.cut || shortened) out.boolMember("textTruncated", true);
  if (record.trigger) out.boolMember("trigger", true);
  if (!record.match.empty()) writeMatchRanges(out, record.match);
  if (record.gen != 1) out.numberMember("generation", record.gen);
  out.endObject();
}

// Works on the stored number, so the numbers must keep their meaning. 2 has no case of its own and
// gives "text", as does every number from 9 on.
std::u16string_view conditionKindName(std::uint8_t kind) {
  switch (kind) {
    case 0:
      return u"all";
    case 1:
      return u"any";
    case 3:
      return u"regex";
    case 4:
      return u"field";
    case 5:
      return u"time";
    case 6:
      return u"source";
    case 7:
      return u"metric";
    case 8:
      return u"number";
    default:
      return u"text";
  }
}

// Writes the conditions as a flat array in stored order. The nesting is carried by "id" and
// "parent", and a condition without a parent is a top one.
void writeEvaluationTraceJson(JsonOut& out, const AlertEvaluationTrace& trace, std::size_t maxTraceSamples) {
  out.key("trace").beginObject().member("expression", trace.expression);
  out.member("activatedAt", isoUtcOrEmpty(trace.activated)).boolMember("complete", trace.complete);
  if (trace.recordEvaluation) {
    out.key("recordEvaluation").beginObject().numberMember("evaluatedChars", trace.evaluatedChars);
    // Both members come from the same flag and are always opposites: a record too long to be
    // evaluated whole gives evaluationComplete false and recordTruncatedForEvaluation true.
    out.boolMember("evaluationComplete", !trace.truncated)
        .boolMember("recordTruncatedForEvaluation", trace.truncated)
        .endObject();
  }
  if (!trace.gaps.empty()) {
    out.key("gaps").beginArray();
    for (const std::u16string& gap : trace.gaps) out.string(gap);
    out.endArray();
  }
  out.key("conditions").beginArray();
  for (const TraceCondition& condition : trace.conditions) {
    out.beginObject().member("id", condition.id);
    if (!condition.parent.empty()) out.member("parent", condition.parent);
    out.member("kind", conditionKindName(condition.kind)).member("description", condition.description);
    if (!condition.source.empty()) out.member("source", condition.source);
    // Three-valued: whatever is neither true nor false is "unknown", so a condition that could not
    // be decided is not reported as failed.
    out.textMember("result", condition.result == TraceResult::trueResult    ? "true"
                             : condition.result == TraceResult::falseResult ? "false"
                                                                            : "unknown");
    out.boolMember("contributed", condition.contributed);
    if (condition.evaluated != 0) out.member("evaluatedAt", isoUtcOrEmpty(condition.evaluated));
    if (!condition.reason.empty()) out.member("reason", condition.reason);
    // The proof points to the evidence instead of repeating it. Only a log record gets more than a
    // kind: the place of the record in the answer and, if known, the matched range in it.
    if (condition.ref != TraceReference::none) {
      out.key("proof").beginObject().textMember("kind", proofKindName(condition.ref));
      if (condition.ref == TraceReference::logRecord) {
        out.textMember("of", "trigger.record");
        if (condition.range)
          out.numberMember("rangeBegin", condition.range->begin)
              .numberMember("rangeEnd", condition.range->end);
      }
      out.endObject();
    }
    // Called while the condition's object is open, so the metric members stand beside "id" and
    // "result" and not in an object of their own.
    if (condition.kind == kTraceKindMetric) writeMetricCondition(out, condition, trace, maxTraceSamples);
    out.endObject();
  }
  out.endArray().endObject();
}

void writeCompleteness(JsonOut& out, bool complete, const std::vector<std::u16string>& partialReasons) {
  out.textMember("completeness", complete ? "complete" : "partial");
  // The reasons depend on the list and not on the flag, so they are written with "complete" too if
  // there are any.
  if (partialReasons.empty()) return;
  out.key("partialReasons").beginArray();
  for (std::size_t i = 0; i < partialReasons.size() && i < kMaxPartialReasons; ++i)
    out.string(std::u16string_view(partialReasons[i]).substr(0, kMaxPartialReasonUnits));
  out.endArray();
}

}  // namespace qv::mcp::detail
