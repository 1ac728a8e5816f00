#pragma once
// What an AI client's request came to: allowed, or the reason it was refused. Journals and reports
// store the wire names, not the numbers.

#include <cstdint>
#include <optional>
#include <string_view>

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

// The wire name ("allowed", "outsideInvestigationAccess" ...); empty for a value outside the table, so an
// unknown outcome never reads as allowed.
std::u16string_view aiAccessOutcomeKey(AiAccessOutcome outcome);
std::optional<AiAccessOutcome> aiAccessOutcomeByKey(std::u16string_view key);

}  // namespace qv
