#pragma once
// The scope inventory of a session read from its storage and its scope ledger, one entry at a time under
// their own locks, so that a large ledger is never copied whole and the session can still be read
// elsewhere. Nothing in the reader changes after it is made.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/inventory/SearchScopeReader.h"

namespace qv {

class ScopeLedger;
class Storage;

class ScopeReader final : public SearchScopeReader {
 public:
  // `listedTargets`: the sources to list first, in order. `hitCounts`: the hits of each source, which
  // give the match counts when the scope is told by the hits. `countsExact`: the session was not
  // truncated. `completed`: the session ended completed; else its sources are incomplete for
  // `statusText`.
  ScopeReader(std::shared_ptr<const Storage> storage, std::shared_ptr<const ScopeLedger> ledger,
              std::vector<std::int32_t> listedTargets,
              std::unordered_map<std::int32_t, std::uint64_t> hitCounts, bool countsExact, bool completed,
              std::u16string statusText);

  std::uint64_t size() const override;
  std::vector<InventoryEntry> read(std::uint64_t first, std::uint64_t count) const override;
  std::u16string_view coverage() const override;
  std::uint64_t dropped() const override { return dropped_; }

 private:
  InventoryEntry targetEntry(std::int32_t source) const;
  InventoryEntry extraEntry(std::uint64_t index) const;

  std::shared_ptr<const Storage> storage_;
  std::shared_ptr<const ScopeLedger> ledger_;
  std::vector<std::int32_t> listed_;
  std::unordered_map<std::int32_t, std::uint64_t> hitCounts_;
  bool countsExact_ = false;
  bool completed_ = false;
  std::u16string statusText_;
  bool toldByHits_ = false;  // a search within results, a sequence or a file-name search
  std::uint64_t extraEntries_ = 0;
  std::uint64_t dropped_ = 0;
};

std::shared_ptr<ScopeReader> makeScopeReader(std::shared_ptr<const Storage> storage,
                                             std::shared_ptr<const ScopeLedger> ledger,
                                             std::vector<std::int32_t> listedTargets,
                                             std::unordered_map<std::int32_t, std::uint64_t> hitCounts,
                                             bool countsExact, bool completed, std::u16string statusText);

}  // namespace qv
