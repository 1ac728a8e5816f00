// Naming an alert in a reading tool's arguments.

#include <limits>

#include "alerts/store/AlertDefinitionStore.h"
#include "mcp/args/ToolArguments.h"

namespace qv::mcp::detail {

std::optional<AlertDefinition> Arguments::findAlert(const AlertDefinitionStore& store,
                                                    std::u16string& problem) const {
  if (const JsonNode* id = find("alertId")) {
    if (id->kind != JsonKind::String) {
      problem = u"\"alertId\" is a string (varnek_list_alerts)";
      return std::nullopt;
    }
    return store.find(id->text);
  }
  if (const JsonNode* number = find("alertNumber")) {
    const std::optional<std::int64_t> value = parseDigits(number);
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) {
      problem = u"\"alertNumber\" is a whole number";
      return std::nullopt;
    }
    return store.findByNumber(static_cast<std::uint32_t>(*value));
  }
  problem = u"Give \"alertId\" or \"alertNumber\" (varnek_list_alerts).";
  return std::nullopt;
}

}  // namespace qv::mcp::detail
