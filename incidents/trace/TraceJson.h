#pragma once
// The "trace" member of an occurrence record and its reader (check name "trace").

#include <string>

#include "core/json/FieldFaults.h"
#include "incidents/trace/EvaluationTrace.h"

namespace qv {

struct JsonWriter;
struct JsonNode;

void writeTraceJson(JsonWriter& writer, const AlertEvaluationTrace& trace);
// The first problem is kept in `faults`, prefixed as the occurrence reader reports nested objects.
bool readTraceJson(const JsonNode& object, AlertEvaluationTrace& trace, json::FieldFaults& faults);

}  // namespace qv
