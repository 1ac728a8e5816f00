#pragma once
// The evidence as Search Results saves a search's results in it. The evidence implements it; it lives
// here, below the evidence, which reads the searches.

#include <cstdint>
#include <vector>

namespace qv::app {

class ISearchEvidence {
 public:
  virtual ~ISearchEvidence() = default;
  // Save as Evidence of the search's results; an empty list keeps every stored result of the search.
  virtual void saveSearchResultsAsEvidence(std::uint64_t searchId,
                                           const std::vector<std::uint64_t>& results) = 0;
};

}  // namespace qv::app
