/*
 * Maps outcomes to their stored names and back through one table indexed by the enum's number.
 */
#include "ai/access/AiAccessOutcome.h"

#include <array>

namespace qv {
namespace {

// The order must follow the enum's numbers: ExplicitDeny is 4 and finds "explicitDeny" at index 4.
// A new outcome needs its key at the matching place and a larger array size; a missing key would
// leave an empty entry.
constexpr std::array<std::u16string_view, 9> kOutcomeKeys = {u"allowed",
                                                             u"aiAccessOff",
                                                             u"mcpPermissionDenied",
                                                             u"outsideInvestigationAccess",
                                                             u"explicitDeny",
                                                             u"scopeNotAllowed",
                                                             u"forensicPolicyDenied",
                                                             u"resourceBudgetDenied",
                                                             u"dataProtectionUnavailable"};

}  // namespace

std::u16string_view aiAccessOutcomeKey(AiAccessOutcome outcome) {
  const auto index = static_cast<std::size_t>(outcome);
  return index < kOutcomeKeys.size() ? kOutcomeKeys[index] : std::u16string_view();
}

// Keys are compared exactly, including case; an unknown key gives nullopt rather than a default
// outcome.
std::optional<AiAccessOutcome> aiAccessOutcomeByKey(std::u16string_view key) {
  for (std::size_t i = 0; i < kOutcomeKeys.size(); ++i)
    if (kOutcomeKeys[i] == key) return static_cast<AiAccessOutcome>(i);
  return std::nullopt;
}

}  // namespace qv
