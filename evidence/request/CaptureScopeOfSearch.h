#pragma once
// The scope inventory of a finished search as an evidence package keeps it: its lines, numbered from
// 1, and for each search source that became a package source the line that names it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "evidence/package/ScopeInventory.h"

namespace qv {

class SearchScopeReader;

struct EvidenceScope {
  std::vector<ScopeInventoryLine> lines;
  std::map<std::int32_t, std::uint64_t> lineOfSource;  // the search's source index to the line
  std::u16string inventory;                            // "complete", "results" or "cut"
};

EvidenceScope evidenceScopeOf(const SearchScopeReader& reader);

}  // namespace qv
