#include "mcp/naming/McpDisplayName.h"

namespace qv::mcp {

// The limits are those the settings check alone, so a name the settings keep is always one the
// MCP answers may carry.
std::u16string trimDisplayName(std::u16string_view text) {
  return trimSettingText(text);
}

Checked<void> checkDisplayName(std::u16string_view text) {
  return checkLabelText(text, kMaxDisplayNameUnits);
}

void addDisplayNameCheck(SettingsCodecs& codecs) {
  codecs.checkDisplayName = &checkDisplayName;
}

}  // namespace qv::mcp
