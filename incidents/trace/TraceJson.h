#pragma once
// The "trace" member of an occurrence record and its reader (check name "trace").

#include <string>

#include "incidents/trace/EvaluationTrace.h"

namespace qv {

struct JsonWriter;
struct JsonNode;

void writeTraceJson(JsonWriter& writer, const AlertEvaluationTrace& trace);
// The first problem goes to `error`, prefixed as the occurrence reader reports nested objects.
bool readTraceJson(const JsonNode& object, AlertEvaluationTrace& trace, std::u16string& error);

}  // namespace qv
