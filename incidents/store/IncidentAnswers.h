#pragma once
// Members of the structured answers AI clients get about incidents.

#include <cstdint>
#include <string>
#include <string_view>

#include "incidents/model/IncidentOrigin.h"

namespace qv {

class IncidentStore;

// The object of "origin": where an incident was captured, or why that is not known.
std::u16string incidentOriginJson(const IncidentOrigin& origin);
// The object of "incidents" of one alert number.
std::u16string incidentsSummaryJson(std::uint32_t alertNumber, const IncidentStore& store);

}  // namespace qv
