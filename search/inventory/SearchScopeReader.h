#pragma once
// The scope inventory of a finished search, handed out page by page: every source the search covered
// with its outcome and match count, then every other file, archive or folder its scope met.

#include <cstdint>
#include <string_view>
#include <vector>

#include "search/ledger/ScopeEntry.h"

namespace qv {

struct InventoryEntry {
  ScopeEntry entry;
  std::int32_t source = -1;  // the session's source index; -1 for an entry that never became a source
};

class SearchScopeReader {
 public:
  virtual ~SearchScopeReader() = default;
  virtual std::uint64_t size() const = 0;
  // Entries first to first + count - 1, cut at `size`.
  virtual std::vector<InventoryEntry> read(std::uint64_t first, std::uint64_t count) const = 0;
  // "results" when the scope is told by the search's hits, else "complete".
  virtual std::u16string_view coverage() const = 0;
  // Entries the ledger could not keep; never returned by `read`.
  virtual std::uint64_t dropped() const = 0;
};

}  // namespace qv
