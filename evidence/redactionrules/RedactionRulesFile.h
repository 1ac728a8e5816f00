#pragma once
// The user's own redaction rules for evidence packages: "redaction-rules.json" in the data folder, written
// by hand and only read here. A file that exists but cannot be used stops every save that needs it.

#include <string>
#include <string_view>
#include <vector>

#include "ai/redaction/RedactionRule.h"
#include "core/base/Checked.h"

namespace qv {

inline constexpr std::u16string_view kRedactionRulesFileName = u"redaction-rules.json";

// "<data folder>/redaction-rules.json"
std::u16string redactionRulesFilePath(std::u16string_view dataFolder);

// The rules in file order, every one checked (a disabled one too); or the first problem as a sentence.
// Reads text only.
Checked<std::vector<RedactionRule>> readRedactionRulesFile(std::u16string_view text);

// The rules of the file at `path`: none when it does not exist; refused, with a sentence naming the path
// and the problem, when it cannot be read or used.
Checked<std::vector<RedactionRule>> loadEvidenceRedactionRules(std::u16string_view path);

}  // namespace qv
