#pragma once
// What an AI client's investigation records of a tool call, by the tool's family: the arguments worth
// auditing, bounded facts of the answer and references to what the call started, changed or read. Never
// the answer itself.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json/JsonNode.h"

namespace qv {
struct TraceEvent;
}

namespace qv::mcp {

struct ToolOutcome;
enum class ToolTraceFamily : std::uint8_t;

// The describer of the tool's family, when it has one; `answer` is empty for a refusal.
void describeToolFamily(std::u16string_view tool, std::string_view arguments, std::string_view answer,
                        TraceEvent& event);
// The same for an answered or refused call's outcome: a refusal adds what its arguments and details say,
// and a refused call began nothing.
void describeToolCall(std::u16string_view tool, std::string_view arguments, const ToolOutcome& outcome,
                      TraceEvent& event);
// The whole event of an answered or refused call, from the call alone: its operation and decision, then
// its family's facts. The window adds what only it knows (investigation, times, paths, jobs).
TraceEvent buildTraceEvent(std::u16string_view tool, std::string_view arguments, const ToolOutcome& outcome);

// The search families: a search started, read again, cancelled, pinned or aggregated.
void describeSearchCall(ToolTraceFamily family, const std::optional<JsonNode>& args,
                        const std::optional<JsonNode>& answer, std::string_view category,
                        std::string_view details, TraceEvent& event);
// A search's answer: its id, state and counts, the searches it closed and excerpts of its results.
void describeSearchAnswer(const std::optional<JsonNode>& answer, TraceEvent& event, bool started);
// An aggregation's grouping (from `grouping`) and figures (the answer's "aggregate", else the answer).
void describeAggregate(const JsonNode* grouping, const std::optional<JsonNode>& answer, TraceEvent& event);
// Whether the conditions under `node` match lines, whole records or both.
void textConditionScopes(const JsonNode* node, bool& line, bool& record);

}  // namespace qv::mcp
