#pragma once
// Records that are one JSON value per line (json, jsonl, docker, clef, pgjson): every member at every
// depth becomes a field named by its key path, with the place of its key and value in the line.

#include <string_view>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/catalogue/SemanticRole.h"

namespace qv {

struct FormatContext;
struct ParsedRecord;

// The role the kind gives a top-level member key.
SemanticRole jsonKeyRole(FormatKind kind, std::u16string_view key);

namespace formats {

// Fills `record` (cleared by the caller) from one line; only the context's kind is read. Returns, and
// leaves in `record.parsed`, whether the line held a JSON value; otherwise `record.message` says why.
bool parseJsonFamily(const FormatContext& context, std::u16string_view line, ParsedRecord& record);

}  // namespace formats
}  // namespace qv
