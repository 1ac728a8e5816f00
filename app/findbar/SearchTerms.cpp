/*
 * Keeps a newest-first list without duplicates and detects a change by comparing against a copy.
 */
#include "app/findbar/SearchTerms.h"

#include <algorithm>

namespace qv::app {

bool rememberSearchTerm(std::vector<std::u16string>& terms, const std::u16string& term, std::uint64_t limit) {
  const std::vector<std::u16string> before = terms;
  if (!term.empty()) {
    std::erase(terms, term);
    terms.insert(terms.begin(), term);
  }
  // Also runs for an empty term, so a lowered limit still trims.
  if (terms.size() > limit) terms.resize(static_cast<std::size_t>(limit));
  return terms != before;
}

}  // namespace qv::app
