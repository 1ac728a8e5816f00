#pragma once
// A value mapping: where a search or analysis definition names the value to work on, an object in
// place of a field name that says how to extract the value from a record.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/json/JsonNode.h"
#include "formats/extraction/FieldExtraction.h"

namespace qv {

// Reads `node` (the value of member `memberName`) as exactly one field extraction, or refuses it with the
// reader's sentence, or "<memberName>: not a value mapping" when the reader has none.
Checked<FieldExtraction> readValueMapping(const JsonNode& node, std::u16string_view memberName);

}  // namespace qv
