/*
 * Completes a trace event from its call, settles its final outcome, and passes it masked to the
 * service; an empty investigation id or a missing rule set ends the work with 0.
 */
#include "ai/trace/TracedCallRecorder.h"

#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TraceEventProtection.h"

namespace qv {

std::uint64_t TracedCallRecorder::record(InvestigationTraceService& service, const TracedCall& call,
                                         TraceEvent event, std::int64_t finished) {
  if (call.investigationId.empty()) return 0;
  event.investigationId = call.investigationId;
  event.started = call.started;
  event.finished = finished;
  event.accessPolicy = call.accessPolicy;
  // Tested first, so it replaces whatever outcome the event carried, even when the call also names
  // a deny rule.
  if (call.protectionUnavailable) {
    event.decision = AiAccessOutcome::DataProtectionUnavailable;
    event.status = TraceStatus::denied;
  } else if (event.decision == AiAccessOutcome::OutsideInvestigationAccess && !call.denyRuleId.empty()) {
    event.decision = AiAccessOutcome::ExplicitDeny;
    event.decisionDetail = call.denyRuleId;
  }
  std::u16string& last = lastPolicy_[call.investigationId];
  if (last != call.accessPolicy) {
    event.results.emplace_back(u"access policy " + call.accessPolicy, call.accessSummary);
    last = call.accessPolicy;
  }
  // The map is ordered by id, so the entry dropped is the one with the smallest id. That can be
  // the one last refers to, so last must not be used below.
  if (lastPolicy_.size() > kRememberedPolicies) lastPolicy_.erase(lastPolicy_.begin());
  const std::shared_ptr<AiDataProtection> protection =
      call.protection ? call.protection : builtinProtectionRules();
  // Without any usable rule set nothing of the call's texts may be kept.
  if (!protection) return 0;
  protectTraceEvent(event, *protection);
  return service.record(std::move(event));
}

}  // namespace qv
