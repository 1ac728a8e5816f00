#pragma once
// The last step of a traced tool call: its event completed with what the call knew (investigation, times,
// access policy, why it was refused), masked and cut by the call's AI data protection, and handed to the
// trace service. It remembers the access policy each investigation last ran under, so that an event tells
// when the policy changed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ai/protection/AiDataProtection.h"
#include "ai/trace/TraceRecords.h"

namespace qv {

class InvestigationTraceService;

struct TracedCall {
  std::u16string investigationId;
  std::int64_t started = 0;
  std::u16string accessPolicy;  // the identity the call ran under
  std::u16string accessSummary;
  std::shared_ptr<AiDataProtection> protection;  // null: the built-in rules
  bool protectionUnavailable = false;            // refused because the user's rules cannot be used
  std::u16string denyRuleId;                     // the Deny rule that excluded one of its paths, if any
};

class TracedCallRecorder {
 public:
  static constexpr std::size_t kRememberedPolicies = 64;

  // The event's seq, or 0 when nothing was recorded (no investigation id, or the service kept nothing).
  std::uint64_t record(InvestigationTraceService& service, const TracedCall& call, TraceEvent event,
                       std::int64_t finished);

 private:
  std::map<std::u16string, std::u16string> lastPolicy_;  // by investigation id
};

}  // namespace qv
