#pragma once
// Field extractions as JSON objects inside search definitions and analysis requests.

#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonWriter.h"
#include "formats/extraction/FieldExtraction.h"

namespace qv {

inline constexpr std::size_t kMaxNormalisations = 4;
inline constexpr std::uint32_t kMaxExtractionNumber = 1'000'000;

// One object, or every object of an array, in order; or the sentence of the first fault, starting with
// `context`.
Checked<std::vector<FieldExtraction>> readFieldExtractions(const JsonNode& node, std::u16string_view context);

// Appends the extraction as one JSON object, readable by `readFieldExtractions`.
void writeFieldExtraction(JsonWriter& writer, const FieldExtraction& extraction);

}  // namespace qv
