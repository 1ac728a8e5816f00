#pragma once
// The EVALUATION TRACE section shared by the incident report, the details and the Evaluation Trace
// window, and the text of that window. Every line ends with CR LF.

#include <string>
#include <string_view>
#include <vector>

#include "incidents/model/AlertOccurrence.h"

namespace qv {

class IncidentStore;

void evaluationTraceText(std::u16string& out, const AlertOccurrence& occurrence);
// One line per condition, indented two spaces per level of its group.
std::vector<std::u16string> traceConditionLines(const AlertEvaluationTrace& trace);
// Why the alert fired, for the Evaluation Trace window; the read error as text when the incident
// cannot be read.
std::u16string evaluationTraceReport(const IncidentStore& store, std::u16string_view id);

}  // namespace qv
