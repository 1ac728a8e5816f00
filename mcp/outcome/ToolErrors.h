#pragma once
// The refusals tool handlers share: a path the AI access rules do not allow, a change the user has not
// permitted, a write that forensic mode forbids.

#include <string_view>

#include "mcp/outcome/ToolOutcome.h"

namespace qv::mcp::detail {

// `outside`: no rule allows the path or an exclusion covers it ("outside_investigation_access", with the
// operator action in the details); otherwise the request names no scope here ("scope_not_allowed").
ToolError accessError(bool outside, std::u16string_view refusalMessage, std::u16string_view appended);

// "not_allowed"; the four permission keys add details naming the setting the user would change.
ToolOutcome permissionError(std::string_view settingsKey, std::u16string_view message);
ToolOutcome refuseSearchSaving();

// "forensic_policy_denied"; the output root's path itself never appears.
ToolOutcome forensicPolicyError(std::string_view persistenceMode, bool hasOutputRoot,
                                std::u16string_view message);

// The category of a store's refusal: a write or deletion the system failed (a full disk, a read-only
// folder) is "internal", whatever the request was; any other refusal is about the request.
ToolErrorCategory storeRefusalCategory(bool systemFailure, ToolErrorCategory requestCategory);

}  // namespace qv::mcp::detail
