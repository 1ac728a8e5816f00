/*
 * Checks a definition in a fixed order, where the first failing check supplies the refusal, and
 * compares two search conditions without regard to their ids.
 */
#include "alerts/checks/AlertChecks.h"

#include "alerts/definitions/CapturePolicy.h"
#include "search/checks/DefinitionChecks.h"
#include "search/definition/ConditionIds.h"

namespace qv {

namespace {

// Counted in UTF-16 units, so a character outside the basic plane counts as two.
constexpr std::size_t kMaxAlertNameLength = 200;
constexpr std::uint32_t kMaxCooldownMs = 86'400'000;

}  // namespace

Checked<void> validateAlertDefinition(const AlertDefinition& definition) {
  if (definition.name.empty()) return Refusal{u"Give the alert a name"};
  if (definition.name.size() > kMaxAlertNameLength)
    return Refusal{u"The name is too long (at most 200 characters)"};
  if (auto problem = validateDefinition(definition.condition)) return Refusal{std::move(problem->message)};
  if (Checked<void> policy = checkCapturePolicy(definition.capture); !policy) return policy;
  // Both bounds are allowed: 100 passes and 99 is refused.
  if (definition.intervalMs < kMinAlertIntervalMs || definition.intervalMs > kMaxAlertIntervalMs) {
    return Refusal{u"The trigger interval is 100 ms to 1 hour"};
  }
  if (definition.cooldownMs > kMaxCooldownMs) return Refusal{u"The cooldown is at most 24 hours"};
  return {};
}

// Source order matters because predicate nodes refer to sources by index; the same two sources
// swapped make the conditions different.
bool sameSearchConditions(const SearchDefinition& a, const SearchDefinition& b) {
  return a.sources == b.sources && a.sequence == b.sequence &&
         withoutConditionIds(a.predicate) == withoutConditionIds(b.predicate);
}

}  // namespace qv
