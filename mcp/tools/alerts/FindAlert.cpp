// Naming an alert in a reading tool's arguments.

#include <limits>

#include "alerts/store/AlertDefinitionStore.h"
#include "mcp/args/ToolArguments.h"

namespace qv::mcp::detail {

// An id takes precedence: a number given beside it is not looked at. Bad arguments come back as a
// Refusal, while a well-formed one that matches nothing gives an empty optional, so callers must
// test both levels.
Checked<std::optional<AlertDefinition>> Arguments::findAlert(const AlertDefinitionStore& store) const {
  if (const JsonNode* id = find("alertId")) {
    if (id->kind != JsonKind::String) return Refusal{u"\"alertId\" is a string (varnek_list_alerts)"};
    return store.find(id->text);
  }
  if (const JsonNode* number = find("alertNumber")) {
    const std::optional<std::int64_t> value = parseDigits(number);
    // Bounded before the cast below, which would otherwise turn 4294967297 into alert 1.
    if (!value || *value > std::numeric_limits<std::uint32_t>::max())
      return Refusal{u"\"alertNumber\" is a whole number"};
    return store.findByNumber(static_cast<std::uint32_t>(*value));
  }
  return Refusal{u"Give \"alertId\" or \"alertNumber\" (varnek_list_alerts)."};
}

}  // namespace qv::mcp::detail
