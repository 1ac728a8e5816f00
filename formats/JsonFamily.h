#pragma once
// Records that are one JSON value per line (json, jsonl, docker, clef, pgjson): every member at every
// depth becomes a field named by its key path, with the place of its key and value in the line.

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/BuiltinFormats.h"
#include "formats/SemanticRole.h"

namespace qv {

struct FormatContext;
struct ParsedRecord;

// [begin, end) of a JSON text inside a line.
struct JsonTextRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  friend bool operator==(const JsonTextRange&, const JsonTextRange&) = default;
};

// The first well-formed JSON object or array in `line`: from each "{" or "[" in turn, the text up to the
// bracket that balances it (brackets inside strings ignored) that parses as JSON. Linear in the line's
// length; a line built so that finding it would take more than a bounded amount of work gives none.
std::optional<JsonTextRange> findEmbeddedJson(std::u16string_view line);

// The role the kind gives a top-level member key.
SemanticRole jsonKeyRole(FormatKind kind, std::u16string_view key);

namespace formats {

// Fills `record` (cleared by the caller) from one line; only the context's kind is read. Returns, and
// leaves in `record.parsed`, whether the line held a JSON value; otherwise `record.message` says why.
bool parseJsonFamily(const FormatContext& context, std::u16string_view line, ParsedRecord& record);

}  // namespace formats
}  // namespace qv
