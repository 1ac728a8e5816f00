#pragma once
// The user's label for this node in MCP answers: trimmed, short and plain.

#include <string>
#include <string_view>

#include "core/settings/SettingValues.h"

namespace qv::mcp {

inline constexpr std::size_t kMaxDisplayNameUnits = 64;

std::u16string trimDisplayName(std::u16string_view text);
// Nothing when the trimmed text may be used, else the reason.
SettingError checkDisplayName(std::u16string_view text);

}  // namespace qv::mcp
