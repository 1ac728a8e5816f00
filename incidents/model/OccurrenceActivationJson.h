#pragma once
// The "activation" member of an occurrence record and its reader (check name "activation").

#include <string>

#include "incidents/model/OccurrenceActivation.h"

namespace qv {

struct JsonWriter;
struct JsonNode;

void writeOccurrenceActivationJson(JsonWriter& writer, const OccurrenceActivation& activation);
// The first problem goes to `error` when it is empty.
bool readOccurrenceActivationJson(const JsonNode& object, OccurrenceActivation& activation,
                                  std::u16string& error);

}  // namespace qv
