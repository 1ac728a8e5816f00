#pragma once
// The envelope shared by the rule files a user edits by hand: {"kind", "schemaVersion", "rules": [...]}.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"

namespace qv {

struct JsonRuleListShape {
  std::u16string_view kind;
  std::uint64_t schema = 1;
  std::span<const std::u16string_view> members;
  // Names the file in a message: "redaction rules", and "a redaction rules file".
  std::u16string_view title;
  std::u16string_view article;
  std::size_t maxRules = 0;
};

// The "rules" array of a parsed rule file once its members, kind and schema hold, or the first problem.
Checked<const JsonNode*> jsonRuleList(const JsonParseResult& parsed, const JsonRuleListShape& shape);
// The list lives in the parsed tree: a temporary one would leave it dangling.
Checked<const JsonNode*> jsonRuleList(JsonParseResult&& parsed, const JsonRuleListShape& shape) = delete;

}  // namespace qv
