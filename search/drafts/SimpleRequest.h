#pragma once
// Whether a definition fits the simple form of the advanced search (one plain source, at most one text
// and one time range), and the request that form stands for.

#include <optional>

#include "search/describe/SessionOutline.h"

namespace qv {

std::optional<SearchRequest> simpleRequestOf(const SearchDefinition& definition);

}  // namespace qv
