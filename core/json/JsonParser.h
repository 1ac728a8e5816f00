#pragma once
// The general JSON reader: UTF-16 text into a tree of JsonNode, under limits chosen by each caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/json/JsonNode.h"

namespace qv {

struct JsonLimits {
  std::uint64_t maxLength = 0;  // in UTF-16 units
  std::uint64_t maxDepth = 0;   // the root has depth 0
  std::uint64_t maxValues = 0;  // root, member values and elements; keys are not counted
};

// What most readers of stored JSON pass.
inline constexpr JsonLimits kDefaultJsonLimits{1'048'576, 128, 100'000};

struct JsonParseResult {
  std::optional<JsonNode> node;   // present on success
  std::u16string error;           // the first failure; empty on success
  std::uint64_t errorOffset = 0;  // where parsing stopped, in UTF-16 units; 0 when the text was too long
};

// Never throws on bad input; only the exhaustion of memory escapes.
JsonParseResult parseJson(std::u16string_view text, const JsonLimits& limits);

// Parses into `root`, reusing the nodes and allocations it still holds from an earlier parse; the tree
// is the same as a fresh parse gives. On failure `root` holds whatever was read so far, the error's
// context names the fault ("parseJson: Nesting too deep"; limit exceeded for the length, depth and
// count limits, invalid data for the rest) and `stoppedAt`, when given, receives the offset where
// parsing stopped.
Status parseJsonInto(std::u16string_view text, const JsonLimits& limits, JsonNode& root,
                     std::uint64_t* stoppedAt = nullptr);

// The parser's message for people of an error of parseJsonInto ("Nesting too deep"); empty for any
// other error.
std::u16string jsonParseMessage(const Error& error);

}  // namespace qv
