#pragma once
// What an AI client's request came to: allowed, or the reason it was refused. Journals and reports
// store the wire names, not the numbers.

#include <cstdint>

namespace qv {

enum class AiAccessOutcome : std::uint8_t {
  Allowed = 0,
  AiAccessOff = 1,
  McpPermissionDenied = 2,
  OutsideInvestigationAccess = 3,
  ExplicitDeny = 4,
  ScopeNotAllowed = 5,
  ForensicPolicyDenied = 6,
  ResourceBudgetDenied = 7,
  DataProtectionUnavailable = 8,
};

}  // namespace qv
