#pragma once
// The "activation" member of an occurrence record and its reader (check name "activation").

#include <string>

#include "core/json/FieldFaults.h"
#include "incidents/model/OccurrenceActivation.h"

namespace qv {

struct JsonWriter;
struct JsonNode;

void writeOccurrenceActivationJson(JsonWriter& writer, const OccurrenceActivation& activation);
// The first problem is kept in `faults`.
bool readOccurrenceActivationJson(const JsonNode& object, OccurrenceActivation& activation,
                                  json::FieldFaults& faults);

}  // namespace qv
