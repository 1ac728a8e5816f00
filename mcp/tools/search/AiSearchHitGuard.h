#pragma once
// The hit guard of an AI client's search: the parts of a line the data protection masks for the client,
// so that a match standing in one is not counted.

#include <memory>

#include "mcp/env/InvestigationEnvironment.h"
#include "search/scan/SearchHitGuard.h"

namespace qv::mcp::detail {

// The guard of the call's protection (the built-in rules where the environment names none).
std::shared_ptr<const SearchHitGuard> searchHitGuardFor(const InvestigationEnvironment& environment);

}  // namespace qv::mcp::detail
