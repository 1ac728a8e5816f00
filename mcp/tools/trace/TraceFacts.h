#pragma once
// The shared rules by which the describers of tool families add facts to a call's trace event: pairs,
// references, excerpts, and the texts of the members of a call's arguments and answer.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonNode.h"

namespace qv {
struct TraceEvent;
}

namespace qv::mcp {

// A call's arguments or answer parsed under the trace's limits; nothing for an empty or unusable text.
std::optional<JsonNode> traceDocument(std::string_view json);

// The text of a member (a string, a number as written, "true" or "false"; empty otherwise or when absent);
// a path of several names walks into objects.
std::u16string traceText(const std::optional<JsonNode>& document,
                         std::initializer_list<std::u16string_view> path);
// The member's node, or null.
const JsonNode* traceNode(const std::optional<JsonNode>& document,
                          std::initializer_list<std::u16string_view> path);
// The elements of an array member, else 0.
std::size_t traceCount(const std::optional<JsonNode>& document,
                       std::initializer_list<std::u16string_view> path);
std::size_t traceCount(const JsonNode* node);

// A count in decimal.
std::u16string countText(std::size_t count);

// A non-empty value appends the pair; an empty one adds nothing.
void addTraceArg(TraceEvent& event, std::u16string name, std::u16string value);
void addTraceResult(TraceEvent& event, std::u16string name, std::u16string value);
// Nothing for an empty id or a kind and id already referenced (the first label and role stay).
void addTraceRef(TraceEvent& event, std::u16string kind, std::u16string id, std::u16string label,
                 std::u16string role);
// A non-empty text while the event holds fewer than 3 excerpts.
void addTraceExcerpt(TraceEvent& event, std::u16string text);
// The value of the first argument pair of that name; empty when none.
std::u16string traceArgValue(const TraceEvent& event, std::u16string_view name);

// The compact JSON text of a node; a value is left out when the text already passed `bound` before it.
std::u16string boundedJsonText(const JsonNode* node, std::size_t bound);
// "1234567" as "1,234,567"; any text that is not all decimal digits comes back unchanged.
std::u16string groupDigits(std::u16string_view text);

}  // namespace qv::mcp
