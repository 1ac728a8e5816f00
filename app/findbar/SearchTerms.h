#pragma once
// The remembered search terms of the find bar: the newest first, each once (compared exactly).

#include <cstdint>
#include <string>
#include <vector>

namespace qv::app {

// Puts `term` first, removing equal entries, and keeps at most `limit` entries; an empty term is not
// added. True when the list changed.
bool rememberSearchTerm(std::vector<std::u16string>& terms, const std::u16string& term, std::uint64_t limit);

}  // namespace qv::app
