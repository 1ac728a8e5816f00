#pragma once
// The trace event of an answered tool call, from what every call has: its tool and activity area, its
// arguments as sent (already protected) and whether it was answered or refused with which category.

#include <cstddef>
#include <string>
#include <string_view>

#include "ai/trace/TraceRecords.h"

namespace qv {

struct CallAnswer {
  bool refused = false;
  std::string category;  // of a refusal
  std::u16string message;
};

TraceEvent callTraceEvent(std::u16string_view tool, std::size_t area, std::string_view argumentsJson,
                          const CallAnswer& answer);
// A refusal's category, message, decision and status on the event; an answered call changes nothing.
void aiAccessReasonCode(TraceEvent& event, const CallAnswer& answer);
// The decision a refusal's category stands for; allowed for categories that are no access decision.
AiAccessOutcome decisionOfCategory(std::string_view category);

}  // namespace qv
