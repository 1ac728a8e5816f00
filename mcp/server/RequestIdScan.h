#pragma once
// The "id" of a JSON-RPC message read without building its values: a message the parser refuses (nested
// deeper than its limit, say) is still answered under its own id, so the client is not left waiting.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonNode.h"

namespace qv::mcp {

// The first member "id" of the message's top-level object when it is a string or a number, as the parser
// would give it; none when the text up to that member is no object or the id is of another kind. One pass
// over the text, with nesting counted, never recursed into.
std::optional<JsonNode> scanRequestId(std::string_view message);

// The id as JSON text for a reply: a string re-escaped, a number as written, otherwise null.
std::string requestIdJson(const JsonNode* id);
// The scanned id of a message the parser refused, as JSON text for its error reply.
std::string scannedRequestIdJson(std::string_view message);

}  // namespace qv::mcp
