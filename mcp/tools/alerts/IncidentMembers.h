#pragma once
// Members of the answers AI clients get about incidents: where one was captured, and an alert's count.

#include <cstdint>

namespace qv {

namespace mcp {
struct JsonOut;
}
struct IncidentOrigin;
class IncidentStore;

// "origin": where an incident was captured, or why that is not known.
void writeIncidentOrigin(mcp::JsonOut& out, const IncidentOrigin& origin);
// "incidents" of one alert number: how many, how many are new and the newest; nothing without a store.
void writeIncidentsSummary(mcp::JsonOut& out, std::uint32_t alertNumber, const IncidentStore* store);

}  // namespace qv
