#pragma once
// Members of the structured answers AI clients get about incidents.

#include <cstdint>
#include <string>
#include <string_view>

#include "incidents/model/IncidentOrigin.h"

namespace qv {

struct JsonWriter;
class IncidentStore;

// The object of "origin": where an incident was captured, or why that is not known.
std::u16string incidentOriginJson(const IncidentOrigin& origin);
// "origin": where an incident was captured, or why that is not known.
void writeIncidentOrigin(JsonWriter& writer, const IncidentOrigin& origin);
// The object of "incidents" of one alert number.
std::u16string incidentsSummaryJson(std::uint32_t alertNumber, const IncidentStore& store);
// "incidents" of one alert number: how many, how many are new and the newest; nothing without a store.
void writeIncidentsSummary(JsonWriter& writer, std::uint32_t alertNumber, const IncidentStore* store);

}  // namespace qv
