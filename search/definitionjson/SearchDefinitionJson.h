#pragma once
// A search definition as one compact JSON object: what AI clients send and receive, what saved searches,
// alerts, incidents, evidence and restorable sessions embed unchanged.

#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/json/JsonWriter.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

// The definition, or the first problem, one line that names its place. Nothing of a refused text is
// returned.
Checked<SearchDefinition> parseSearchDefinition(std::u16string_view text);

// One line without blanks, in the lowest schema version that holds the definition, so that it reads
// back into an equal definition.
std::u16string writeSearchDefinitionJson(const SearchDefinition& definition);

// The pieces, appended as values (the caller writes the member's key).
void writePredicateJson(JsonWriter& writer, const PredicateNode& node);
void writeSequenceJson(JsonWriter& writer, const SequenceDefinition& sequence);

}  // namespace qv
