#pragma once
// Members of the structured answers AI clients get about incidents.

#include <cstdint>
#include <string_view>

namespace qv {

struct JsonWriter;
class IncidentStore;

// "origin": where an incident was captured, or why that is not known.
void writeIncidentOrigin(JsonWriter& writer, std::u16string_view nodeId, std::u16string_view instanceId);
// "incidents" of one alert number: how many, how many are new and the newest; nothing without a store.
void writeIncidentsSummary(JsonWriter& writer, std::uint32_t alertNumber, const IncidentStore* store);

}  // namespace qv
