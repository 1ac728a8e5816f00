#pragma once
// What a search definition searched, told in one line for the investigation trace of the call that
// started it; the folders, histories and archives it names join the trace's paths.

#include <string>
#include <string_view>

namespace qv {
struct JsonNode;
struct TraceEvent;
}  // namespace qv

namespace qv::mcp {

// Adds a path that is not empty and not yet listed while the event lists fewer than 20.
void addTracePath(TraceEvent& event, std::u16string_view path);
// One part per source of the definition's "sources", joined with "; "; empty without that array.
std::u16string describeDefinitionSources(const JsonNode& definition, TraceEvent& event);

}  // namespace qv::mcp
