#pragma once
// Writing a definition back as a profile file in its normalised form: members in a fixed order, members
// that hold their defaults left out, values as the reader clamped them.

#include <string>

#include "core/json/JsonNode.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/profile/JsonValue.h"

namespace qv {

JsonValue definitionToJson(const FormatDefinition& definition);

// Two spaces per level, one member or element per line, ": " after names.
std::u16string toPrettyJson(const JsonNode& node);

// A stored JSON file's text: the pretty JSON of `root` in UTF-8 and one "\n".
std::string jsonFileText(const JsonValue& root);

// The file text: the pretty JSON in UTF-8 and one "\n". What the store writes and Export produces.
std::string definitionJsonText(const FormatDefinition& definition);

// Compact JSON for embedding in another answer; "null" when the text cannot be parsed again within the
// limits of stored JSON.
std::string definitionJsonCompact(const FormatDefinition& definition);

}  // namespace qv
