#pragma once
// The value guard of an AI client's analysis: each row is read whole for secrets (its text, and each
// field as "name:value", a field under a secret name whole), and the analysis takes its group keys,
// pieces and numbers from the row so masked: a piece of any length, one character too, taken where a
// secret stood is a piece of the mask.

#include <memory>

#include "mcp/env/InvestigationEnvironment.h"
#include "search/analysis/AnalysisValueGuard.h"

namespace qv::mcp::detail {

// None without rules: the answer is withheld then, as every answer is without protection.
std::shared_ptr<AnalysisValueGuard> makeAnalysisSecretGuard(std::shared_ptr<AiDataProtection> protection);
// The guard of the call's protection (the built-in rules where the environment names none).
std::shared_ptr<AnalysisValueGuard> analysisGuardFor(const InvestigationEnvironment& environment);

}  // namespace qv::mcp::detail
