#pragma once
// The user's label for this node in MCP answers: trimmed, short and plain.

#include <string>
#include <string_view>

#include "core/settings/SettingValues.h"
#include "core/settings/SettingsCodecs.h"

namespace qv::mcp {

std::u16string trimDisplayName(std::u16string_view text);
// Nothing when the trimmed text may be used, else the reason.
Checked<void> checkDisplayName(std::u16string_view text);

// Makes the settings file and registry check mcp.displayName with checkDisplayName.
void addDisplayNameCheck(SettingsCodecs& codecs);

}  // namespace qv::mcp
