/*
 * Builds the refusals that tool handlers share, each with a category, a message and, where the
 * user or operator can change something, a details object. The details are JSON put together as
 * plain text with no escaping step, so whatever goes into them must already be fit for a JSON
 * string. The outcomes start from makeToolError, which leaves the details empty, and the functions
 * here fill them in. accessError gives a ToolError instead, which toolErrorFromError can turn into
 * an outcome later.
 */
#include "mcp/outcome/ToolErrors.h"

#include <array>

#include <fmt/format.h>

namespace qv::mcp::detail {

namespace {

struct Permission {
  std::string_view key;
  std::string_view label;
  std::string_view operatorAction;
};

// permissionError pastes these texts between JSON quotes, so a quote or backslash added here would
// need JSON escaping as well. Keys must stay distinct: with two rows for one key, the later row's
// details would win.
constexpr std::array<Permission, 4> kPermissions = {{
    {"mcp.allowAlertManage", "Allow AI to manage alerts",
     "In Varnek: Settings > AI Access > Allow AI to manage alerts (or create the alert in Tools > Manage "
     "Alerts)"},
    {"mcp.allowSearchSave", "Allow AI to save searches and Metric Sets",
     "In Varnek: Settings > AI Access > Allow AI to save searches and Metric Sets"},
    {"mcp.allowEvidenceSave", "Allow AI to save evidence and pin searches",
     "In Varnek: Settings > AI Access > Allow AI to save evidence and pin searches"},
    {"mcp.allowFormatSave", "Allow AI to Save Custom Formats",
     "In Varnek: Tools > Allow AI to Save Custom Formats"},
}};

}  // namespace

ToolError accessError(bool outside, std::u16string_view refusalMessage, std::u16string_view appended) {
  ToolError failure;
  failure.category = toolErrorCategoryName(outside ? ToolErrorCategory::OutsideInvestigationAccess
                                                   : ToolErrorCategory::ScopeNotAllowed);
  failure.message = std::u16string(refusalMessage) + std::u16string(appended);
  if (outside) {
    failure.details =
        "{\"code\":\"path_not_allowed\",\"operatorAction\":\"In Varnek: Tools > AI Access Rules... (or the "
        "File "
        "Explorer's AI Access menu) - allow the folder or file\"}";
  }
  return failure;
}

ToolOutcome permissionError(std::string_view settingsKey, std::u16string_view message) {
  ToolOutcome outcome = makeToolError(ToolErrorCategory::NotAllowed, std::u16string(message));
  // A key that has no row still gives a complete not_allowed refusal; its details stay empty and
  // writeToolResult then leaves the member out.
  for (const Permission& permission : kPermissions) {
    if (permission.key != settingsKey) continue;
    // fmt prints a doubled brace as one brace; only the single pairs are filled in.
    outcome.details = fmt::format(
        "{{\"code\":\"permission_required\",\"requiredPermission\":\"{}\",\"permission\":\"{}\","
        "\"operatorAction\":"
        "\"{}\"}}",
        permission.key, permission.label, permission.operatorAction);
  }
  return outcome;
}

ToolOutcome refuseSearchSaving() {
  return permissionError(
      "mcp.allowSearchSave",
      u"Saving searches and Metric Sets is off for AI clients. The user can allow it in Varnek: "
      u"Settings > AI Access > Allow AI to save searches and Metric Sets.");
}

ToolOutcome forensicPolicyError(std::string_view persistenceMode, bool hasOutputRoot,
                                std::u16string_view message) {
  ToolOutcome outcome = makeToolError(ToolErrorCategory::ForensicPolicyDenied, std::u16string(message));
  const std::string_view action =
      hasOutputRoot
          ? "Only below the output root the operator approved when starting Varnek"
          : "The operator starts Varnek with --forensic --output-root <folder> to save Evidence and reports "
            "there";
  // The mode is inserted as the caller gives it, so it must hold no quote, backslash or control
  // character.
  outcome.details = fmt::format(
      "{{\"code\":\"forensic_policy_denied\",\"persistenceMode\":\"{}\",\"operatorAction\":\"{}\"}}",
      persistenceMode, action);
  return outcome;
}

// With Conflict as the request category, a system failure gives Internal and any other refusal
// gives Conflict.
ToolErrorCategory storeRefusalCategory(bool systemFailure, ToolErrorCategory requestCategory) {
  return systemFailure ? ToolErrorCategory::Internal : requestCategory;
}

}  // namespace qv::mcp::detail
