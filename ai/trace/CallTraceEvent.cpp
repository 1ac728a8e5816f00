/*
 * Builds the trace event of one answered call: callTraceEvent fills in tool, operation and
 * arguments, then aiAccessReasonCode adds the outcome if the call was refused. The decision is
 * derived from the refusal's category, and the status from that decision and the message.
 */
#include "ai/trace/CallTraceEvent.h"

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The top-level members of the arguments object: texts and numbers as they are, other values as JSON.
TracePairs argumentPairs(std::string_view json) {
  TracePairs pairs;
  // Empty, unparsable or non-object arguments give no pairs, and the event is still made.
  if (json.empty()) return pairs;
  const JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return pairs;
  for (const JsonNode& member : parsed.node->children) {
    // {"limit":5,"ids":[1,2]} gives limit with the text 5 and ids with its array as JSON text.
    const bool scalar = member.kind != JsonKind::Object && member.kind != JsonKind::Array;
    pairs.emplace_back(member.key, scalar ? member.text : JsonNode::toText(member));
  }
  return pairs;
}

}  // namespace

AiAccessOutcome decisionOfCategory(std::string_view category) {
  if (category == "access_off") return AiAccessOutcome::AiAccessOff;
  if (category == "not_allowed") return AiAccessOutcome::McpPermissionDenied;
  if (category == "outside_investigation_access") return AiAccessOutcome::OutsideInvestigationAccess;
  if (category == "scope_not_allowed") return AiAccessOutcome::ScopeNotAllowed;
  if (category == "forensic_policy_denied") return AiAccessOutcome::ForensicPolicyDenied;
  if (category == "resource_budget_denied") return AiAccessOutcome::ResourceBudgetDenied;
  // A new access category has to be added above, or its refusals will be recorded as failed calls
  // instead of denied ones.
  return AiAccessOutcome::Allowed;
}

void aiAccessReasonCode(TraceEvent& event, const CallAnswer& answer) {
  if (!answer.refused) return;
  event.category = utf8ToUtf16(answer.category);
  event.error = answer.message;
  event.decision = decisionOfCategory(answer.category);
  // A call the window or the HTTP transport dropped while stopping did not fail: it was cut off.
  const bool stopping = answer.message.find(u"Varnek is closing") != std::u16string::npos ||
                        answer.message.find(u"MCP over HTTP stopped") != std::u16string::npos;
  // Needs event.decision from above. An access denial wins over the closing texts. Those are
  // matched by their wording, so a message worded differently turns "cancelled" into "failed".
  event.status = event.decision != AiAccessOutcome::Allowed ? TraceStatus::denied
                 : stopping                                 ? TraceStatus::cancelled
                                                            : TraceStatus::failed;
}

TraceEvent callTraceEvent(std::u16string_view tool, std::size_t area, std::string_view argumentsJson,
                          const CallAnswer& answer) {
  TraceEvent event;
  event.tool = std::u16string(tool);
  // The area is checked before the cast, so a number past the known operations becomes `other` and
  // not an enum value without a name.
  event.operation = area < kTraceOperationCount ? static_cast<ActivityKind>(area) : ActivityKind::other;
  event.args = argumentPairs(argumentsJson);
  aiAccessReasonCode(event, answer);
  return event;
}

}  // namespace qv
