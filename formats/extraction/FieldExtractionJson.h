#pragma once
// Field extractions as JSON objects inside search definitions and analysis requests.

#include <string>
#include <string_view>
#include <vector>

#include "core/json/JsonNode.h"
#include "core/json/JsonWriter.h"
#include "formats/extraction/FieldExtraction.h"

namespace qv {

inline constexpr std::size_t kMaxNormalisations = 4;
inline constexpr std::uint32_t kMaxExtractionNumber = 1'000'000;

// Reads one object, or every object of an array, appending to `out`. False on the first fault, whose
// sentence (starting with `context`) is left in `error`.
bool readFieldExtractions(const JsonNode& node, std::u16string_view context,
                          std::vector<FieldExtraction>& out, std::u16string& error);

// Appends the extraction as one JSON object, readable by `readFieldExtractions`.
void writeFieldExtraction(JsonWriter& writer, const FieldExtraction& extraction);

}  // namespace qv
