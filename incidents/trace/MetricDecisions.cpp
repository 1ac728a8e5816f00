/*
 * Copies the metric runtime's decisions into the matching conditions of a trace and then derives
 * the group results and contributions from them. Whatever cannot be carried over becomes a gap,
 * which marks the trace incomplete, and the remaining decisions are still used. The trace must
 * already hold its conditions, because none are added here.
 */
#include "incidents/trace/MetricDecisions.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"

namespace qv {

void fillTraceFromMetricDecisions(AlertEvaluationTrace& trace, const AlertMetricHit& hit) {
  // Samples already in the trace count towards the limit, which is for all series together.
  std::size_t kept = 0;
  for (const TraceSeries& series : trace.series) kept += series.samples.size();
  for (const MetricConditionProof& proof : hit.conditions) {
    const auto found =
        std::find_if(trace.conditions.begin(), trace.conditions.end(),
                     [&](const TraceCondition& c) { return c.kind == kTraceKindMetric && c.id == proof.id; });
    if (found == trace.conditions.end()) {
      trace.addGap(u"a decided metric condition (" +
                   (proof.id.empty() ? std::u16string(u"no id") : proof.id) +
                   u") is not in the condition that fired");
      continue;
    }
    TraceCondition& condition = *found;
    condition.evaluated = hit.decisionTime;
    // Values above 2 become unknown, so the cast cannot produce a result outside the enum.
    condition.result = static_cast<TraceResult>(std::min<std::uint8_t>(proof.result, 2));
    condition.reason = proof.reason;
    // Having no value is kept apart from a value of 0.
    condition.observed = proof.hasValue ? std::optional<double>(proof.value) : std::nullopt;
    condition.from = proof.firstTime;
    condition.to = proof.lastTime;
    // Clamped before narrowing: -5 becomes 0, and anything too large becomes UINT32_MAX instead of
    // wrapping round.
    condition.intervalMs =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(proof.intervalMs, 0, UINT32_MAX));
    condition.summary =
        TraceSummary{proof.statistics.samples, proof.statistics.valid,   proof.statistics.minimum,
                     proof.statistics.maximum, proof.statistics.average, proof.statistics.last};
    // A series is kept whole or not at all. With 4,000 samples kept, 900 more are refused, but a
    // later series of 800 still fits exactly. The condition's result and summary stay either way.
    if (kept + proof.samples.size() > AlertEvaluationTrace::kMaxSeriesSamples) {
      trace.addGap(format(u"{}: its samples were not kept (the trace keeps at most {} samples)", proof.id,
                          formatThousands(AlertEvaluationTrace::kMaxSeriesSamples)));
    } else {
      kept += proof.samples.size();
      trace.series.push_back(TraceSeries{proof.id, proof.samples, proof.truncated});
      // Taken after the push, so the first series gets 1 and 0 stays free for "none".
      condition.series = static_cast<std::uint32_t>(trace.series.size());
    }
    if (proof.truncated)
      trace.addGap(
          format(u"{}: {} samples decided it - the newest {} are kept (its summary covers all of them)",
                 proof.id, proof.samplesInWindow, proof.samples.size()));
  }
  if (hit.conditions.empty()) trace.addGap(u"the metric runtime reported no decision per condition");
  // The order matters: contributions need the group results, and the test below needs the root's
  // result.
  trace.computeGroupResults();
  trace.computeContributions();
  if (trace.conditions.empty() || trace.conditions.front().result != TraceResult::trueResult)
    trace.addGap(u"the recorded decisions do not prove the activation");
}

}  // namespace qv
