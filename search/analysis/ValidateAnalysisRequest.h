#pragma once
// Checks an analysis request and compiles its mappings into the aggregation that runs it.

#include <string>

#include "core/base/Result.h"
#include "search/analysis/Aggregation.h"
#include "search/analysis/AnalysisRequest.h"

namespace qv {

// On failure the error is {invalid argument, "result analysis"} and `message`, when given, receives the
// sentence of the first problem.
Result<Aggregation> validateAnalysisRequest(const AnalysisRequest& request,
                                            std::u16string* message = nullptr);

}  // namespace qv
