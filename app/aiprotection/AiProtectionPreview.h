#pragma once
// What an AI client would receive of a sample text under the built-in rules and the enabled rules of a
// list, for the live previews of the AI Data Protection dialogs.

#include <string>
#include <string_view>
#include <vector>

#include "ai/protection/AiProtectionRule.h"

namespace qv::app {

// The masked sample on one line, or "(" + why the rules cannot be used + ")".
std::u16string previewAiProtection(const std::vector<AiProtectionRule>& rules, std::u16string_view sample);
// "Field names", "Value pattern (regex)" or "Literal text".
std::u16string_view aiProtectionKindWords(AiProtectionRule::Kind kind);

}  // namespace qv::app
