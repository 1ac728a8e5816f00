#pragma once
// Checks an analysis request and compiles its mappings into the aggregation that runs it.

#include <string>

#include "core/base/Checked.h"
#include "search/analysis/Aggregation.h"
#include "search/analysis/AnalysisRequest.h"

namespace qv {

// The aggregation of a request, or the sentence of its first problem.
Checked<Aggregation> validateAnalysisRequest(const AnalysisRequest& request);

}  // namespace qv
